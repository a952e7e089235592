#pragma once

#include "Base/NotificationCenter.h"

#include <functional>

namespace vl::x11 {

// Calls the handler on the main thread whenever _NET_CURRENT_DESKTOP changes; inert
// without a display.
[[nodiscard]] Observation observeActiveSpaceChanges(std::function<void()> handler);

} // namespace vl::x11
