#pragma once

#include "Platform/AppResolver.h"
#include "Platform/InstalledApps.h"

#include <memory>

namespace vl {

// Matches a window's hints to an installed desktop entry: the GTK application id, then
// StartupWMClass, then the window class against the desktop-file id, then the executable.
// The index is built from the applications on first use (not at start-up) and is safe to
// use from any thread.
AppResolver makeDesktopAppResolver(std::shared_ptr<const InstalledApps> apps);

} // namespace vl
