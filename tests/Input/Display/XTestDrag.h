#pragma once

#include "Input/Display/X11TestDesktop.h"

#include <QPoint>

#include <atomic>
#include <chrono>
#include <thread>

namespace vl::test {

// Press at `from`, travel to `to` in small steps, release: what a hand does. Runs on a thread
// of its own, because a drag runs its own event loop in the program that started it. The points
// are the desktop's pixels (toDesktopPixels of a widget's place, taken before the thread starts).
inline void dragWithXTest(QPoint from, QPoint to, std::atomic<bool>& done) {
    Injector pointer;
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); };
    pointer.moveTo(from.x(), from.y());
    pause();
    pointer.button(1, true);
    pause();
    constexpr int steps = 25;
    for (int i = 1; i <= steps; ++i) {
        pointer.moveTo(from.x() + (to.x() - from.x()) * i / steps,
                       from.y() + (to.y() - from.y()) * i / steps);
        pause();
    }
    // A few moves on the target let the drop site answer its position messages.
    for (int i = 0; i < 4; ++i) {
        pointer.moveTo(to.x() + (i % 2), to.y());
        pause();
    }
    pointer.button(1, false);
    done = true;
}

} // namespace vl::test
