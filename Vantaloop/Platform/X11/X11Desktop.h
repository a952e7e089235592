#pragma once

#include "Platform/Desktop.h"

#include <QByteArray>

#include <optional>

namespace vl::x11 {

// The real desktop: X11 with an EWMH window manager, freedesktop application entries and
// XDG autostart. Without a display the window system and input are missing and every
// capability reads as missing.
Desktop makeDesktop();

// Before the application object: why Qt's X11 platform would find no display (none named,
// or the named one does not answer), as a plain sentence; nothing when it would. A platform
// other than X11 chosen by -platform or QT_QPA_PLATFORM is not checked.
std::optional<QByteArray> displayProblem(int argc, char** argv);

} // namespace vl::x11
