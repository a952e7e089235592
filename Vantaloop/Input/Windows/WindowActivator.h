#pragma once

#include "Input/Windows/WindowData.h"

#include <optional>

namespace vl::WindowActivator {

// Brings the window's application to the front and raises the window when it is on screen.
// The work is queued on the main thread; false only when no running application owns it.
bool activate(std::uint32_t number, std::optional<std::int32_t> pid = std::nullopt);
// Queues a raise that also makes the window active; always true.
bool raiseWindow(WindowNumber element);
// The live window behind a record, or nothing when it is gone.
std::optional<WindowNumber> findAXWindow(const WindowData& window);

} // namespace vl::WindowActivator
