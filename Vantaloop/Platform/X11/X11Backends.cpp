#include "Platform/DesktopBackends.h"
#include "Platform/X11/CapabilityProbe.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11WindowSystem.h"

namespace vl {

std::shared_ptr<InputSource> createDesktopInputSource() { return x11::X11InputSource::create(); }

std::shared_ptr<WindowSystem> createDesktopWindowSystem() { return x11::X11WindowSystem::open(); }

std::shared_ptr<CapabilityProbe> createDesktopCapabilityProbe() { return std::make_shared<x11::X11CapabilityProbe>(); }

} // namespace vl
