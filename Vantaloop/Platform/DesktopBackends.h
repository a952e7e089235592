#pragma once

#include "Platform/CapabilityProbe.h"
#include "Platform/InputSource.h"
#include "Platform/WindowSystem.h"

#include <memory>

namespace vl {

// The real desktop's input stream and window system; nullptr when no X display is reachable.
std::shared_ptr<InputSource> createDesktopInputSource();
std::shared_ptr<WindowSystem> createDesktopWindowSystem();
// Never null: without a display every capability reads as missing.
std::shared_ptr<CapabilityProbe> createDesktopCapabilityProbe();

} // namespace vl
