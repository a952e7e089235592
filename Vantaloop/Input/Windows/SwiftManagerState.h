#pragma once

// Inner state of SwiftManager, shared by its source files.

#include "Input/Windows/HiddenWindow.h"
#include "Input/Windows/SwiftManager.h"

namespace vl {

// The same window of the same process, whatever else the records say.
inline bool sameWindow(const WindowData& a, const WindowData& b) {
    return a.pid == b.pid && a.wid == b.wid;
}

struct SwiftManager::FocusWait {
    WindowNumber element = 0;
    std::function<void()> completion;
    TimerHandle deadline;
};

// Watches a slid window's frame while a maximize or full-screen change takes effect, and
// keeps the Slide feature off it meanwhile. Owns the window's lock once it got it and
// gives it back exactly once, whenever and however the watch ends.
struct SwiftManager::FrameWatch {
    std::shared_ptr<HiddenWindow> slid;
    QRectF remembered;
    double startedAt = 0;
    bool ownsLock = false;
    TimerHandle timer;

    FrameWatch() = default;
    FrameWatch(const FrameWatch&) = delete;
    FrameWatch& operator=(const FrameWatch&) = delete;
    ~FrameWatch() { release(); }

    bool tryTakeLock() {
        if (!ownsLock && slid->lock.try_acquire()) {
            ownsLock = true;
            slid->isOperating = true;
        }
        return ownsLock;
    }
    void release() {
        if (!ownsLock) return;
        ownsLock = false;
        slid->isOperating = false;
        slid->lock.release();
    }
};

} // namespace vl
