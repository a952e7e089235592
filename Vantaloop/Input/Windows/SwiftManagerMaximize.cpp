/*
 * Toggles a window between its own frame and the visible area of its screen, or in and out of full
 * screen. The frame to return to is kept in maxList_: the first call stores an entry and enlarges
 * the window, the next finds that entry, removes it and puts the frame back. Before any of this, a
 * window that is slid away gets a timed watch that tries to hold its lock until the frame moves,
 * the window goes or the time limit passes.
 */
#include "Input/Windows/SwiftManager.h"

#include "Input/Windows/SwiftManagerState.h"
#include "Input/Windows/WindowFind.h"

#include <cmath>
#include <limits>

namespace vl {

namespace {

bool withinTolerance(const QRectF& a, const QRectF& b, double tolerance) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance &&
           std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

} // namespace

void SwiftManager::maximizeWindow(const std::optional<WindowData>& window, SwiftMaximizeMode mode) {
    const auto target = resolveTarget(window);
    if (!target) return;
    // Comes before any frame change, so the watch remembers the bounds from before it and can tell
    // when the window moves.
    guardSlidWindow(target->window);
    const WindowData entry = storedEntry(target->window, target->element);

    // A window already in full screen leaves it even in max mode, and maxList_ stays untouched on
    // this path.
    if (mode == SwiftMaximizeMode::full || isFullScreen(target->element)) {
        toggleFullScreen(entry);
        return;
    }
    const auto saved = std::find_if(maxList_.begin(), maxList_.end(),
                                    [&](const WindowData& e) { return sameWindow(e, entry); });
    if (saved != maxList_.end()) {
        // Copied first because erase destroys the element that the iterator points to.
        const WindowData previous = *saved;
        maxList_.erase(saved);
        restoreSavedFrame(previous);
        return;
    }
    // Recording a window that already fills its screen would save the maximized frame as the one
    // to return to.
    if (isFrameMaximized(entry)) return;
    maxList_.push_back(entry);
    applyMaximizedFrame(entry);
}

std::optional<ScreenRect> SwiftManager::screenFor(const WindowData& entry) const {
    const auto screens = WindowSystem::shared()->screens();
    if (screens.empty()) return std::nullopt;
    const auto main = mainScreen(screens);
    // Window bounds and screen frames are both global, top-left origin: no conversion.
    // Where screens overlap (mirrored), the main screen wins.
    const QPointF centre = entry.bounds.center();
    if (main && containsPoint(main->frame, centre)) return main;
    for (const auto& screen : screens)
        if (!screen.isPrimary && containsPoint(screen.frame, centre)) return screen;
    const ScreenRect* best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    // The centre lies on no screen, so the screen with the nearest centre is taken. With 1920x1080
    // screens at x 0 and x 1920, a window centred at (2000, -20) is about 1181 from the first
    // centre and 1043 from the second, which wins. The early return for an empty list is what lets
    // best be dereferenced.
    for (const auto& screen : screens) {
        const QPointF d = screen.frame.center() - centre;
        const double distance = std::hypot(d.x(), d.y());
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &screen;
        }
    }
    return *best;
}

bool SwiftManager::isFrameMaximized(const WindowData& entry) const {
    const auto screen = screenFor(entry);
    // The tolerance grows with the screen's scale, so at scale 2 each edge may be off by twice as
    // many pixels as at scale 1.
    return screen && withinTolerance(entry.bounds, screen->visibleFrame, maximizedTolerance * screen->scale);
}

bool SwiftManager::isFullScreen(WindowNumber element) const {
    const auto info = WindowSystem::shared()->window(element);
    return info && info->fullScreen;
}

void SwiftManager::applyMaximizedFrame(const WindowData& entry) {
    if (!entry.element) return;
    const auto screen = screenFor(entry);
    if (!screen || !WindowSystem::shared()->setFrame(*entry.element, screen->visibleFrame)) return;
    bringToFront(entry, *entry.element, {});
}

void SwiftManager::restoreSavedFrame(const WindowData& entry) {
    // This tests the saved bounds, not where the window is now: a saved frame that itself fills
    // the screen would restore nothing.
    if (!entry.element || isFrameMaximized(entry)) return;
    if (!WindowSystem::shared()->setFrame(*entry.element, entry.bounds)) return;
    bringToFrontViaActivator(entry, *entry.element);
}

void SwiftManager::toggleFullScreen(const WindowData& entry) {
    if (!entry.element) return;
    WindowSystem::shared()->setFullScreen(*entry.element, !isFullScreen(*entry.element));
}

void SwiftManager::removeMaximizedEntries(WindowNumber element) {
    auto system = WindowSystem::shared();
    const auto info = system->window(element);
    if (!info || !info->pid) return;
    const auto app = system->application(*info->pid);
    if (!app || !app->bundleIdentifier) return;
    // Matching goes by bundle identifier rather than pid, so entries from other processes of the
    // same application are dropped too.
    std::erase_if(maxList_, [&](const WindowData& e) {
        const auto other = system->application(e.pid);
        return other && other->bundleIdentifier == app->bundleIdentifier;
    });
}

// ---- slid windows ----

void SwiftManager::guardSlidWindow(const WindowData& window) {
    if (!slidWindows_) return;
    for (const auto& slid : slidWindows_()) {
        if (slid && sameWindow(slid->windowData, window)) {
            watchMaximizedFrame(slid);
            return;
        }
    }
}

void SwiftManager::watchMaximizedFrame(const std::shared_ptr<HiddenWindow>& slid) {
    const SwiftMaxData key{slid->windowData.pid, slid->windowData.wid};
    auto watch = std::make_unique<FrameWatch>();
    watch->slid = slid;
    watch->remembered = slid->windowData.bounds;
    watch->startedAt = Clock::shared().monotonic();
    // A watch already running for this window hands its lock over instead of giving it back,
    // so the Slide feature cannot slip in between; otherwise the lock is taken without waiting
    // (the Slide feature holds it only briefly) and the ticks keep trying until they get it.
    if (auto running = sizeChangeTimers_.find(key);
        running != sizeChangeTimers_.end() && running->second->ownsLock) {
        // Clearing the flag makes the old watch's destructor leave the lock and isOperating alone.
        // Without it, the erase below would release a lock that the new watch counts as its own.
        running->second->ownsLock = false;
        watch->ownsLock = true;
    } else {
        watch->tryTakeLock();
    }
    stopWatchingMaximizedFrame(key);
    watch->timer = Clock::shared().repeating(frameWatchInterval, [this, key] { tickFrameWatch(key); });
    sizeChangeTimers_[key] = std::move(watch);
}

void SwiftManager::stopWatchingMaximizedFrame(const SwiftMaxData& key) {
    sizeChangeTimers_.erase(key);
}

void SwiftManager::tickFrameWatch(const SwiftMaxData& key) {
    auto found = sizeChangeTimers_.find(key);
    if (found == sizeChangeTimers_.end()) return;
    FrameWatch& watch = *found->second;
    // Does nothing once the lock is held; until then each tick makes one more attempt.
    watch.tryTakeLock();
    const auto bounds = WindowFind::currentBounds(watch.slid->windowData);
    const bool expired = Clock::shared().monotonic() - watch.startedAt >= frameWatchLimit;
    // The watch goes on only while the window can be found, time remains and the frame is still
    // where it was. A move beyond the tolerance means the change has taken effect.
    if (bounds && !expired && withinTolerance(*bounds, watch.remembered, positionTolerance)) return;
    sizeChangeTimers_.erase(found); // the watch gives its lock back
}

} // namespace vl
