#pragma once

#include "Platform/NotificationCenter.h"

#include <functional>

namespace vl {

// Calls the handler on the main thread whenever the user switches to another desktop
// (workspace). Without a desktop to watch, the observation is inert.
[[nodiscard]] Observation observeActiveSpaceChanges(std::function<void()> handler);

} // namespace vl
