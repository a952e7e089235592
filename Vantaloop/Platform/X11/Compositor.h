#pragma once

#include <functional>

namespace vl::x11 {

class XConnection;

// True when a compositing manager owns the "_NET_WM_CM_S0" selection.
bool compositorRunning(XConnection& connection);

// A probe for Components/Compositor.h with its own connection; answers false without a display.
std::function<bool()> makeCompositorProbe();

} // namespace vl::x11
