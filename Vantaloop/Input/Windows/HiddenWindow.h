#pragma once

#include "Input/Windows/WindowData.h"

#include <atomic>
#include <semaphore>

namespace vl {

// One window slid to a screen edge. Whoever acts on it takes `lock` and sets `isOperating`
// for the time of the action; the lock may be released from another thread than the one
// that took it, hence a binary semaphore.
struct HiddenWindow {
    WindowData windowData;
    std::binary_semaphore lock{1};
    std::atomic<bool> isOperating{false};
};

} // namespace vl
