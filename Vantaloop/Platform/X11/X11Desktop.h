#pragma once

#include "Platform/Desktop.h"

namespace vl::x11 {

// The real desktop: X11 with an EWMH window manager, freedesktop application entries and
// XDG autostart. Without a display the window system and input are missing and every
// capability reads as missing.
Desktop makeDesktop();

} // namespace vl::x11
