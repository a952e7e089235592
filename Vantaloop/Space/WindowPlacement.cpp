#include "Space/WindowPlacement.h"

#include "Input/Windows/SwiftManager.h"
#include "Input/Windows/WindowFind.h"
#include "Space/SpaceGeometry.h"

namespace vl {

namespace {
// The frame is read back this long after a move and set once more when the window manager
// did not take it.
constexpr double readBackDelay = 0.1;
} // namespace

bool WindowPlacement::matchAndPlace(const LiveDesktop& desktop, const WindowSnapshot& saved) {
    const bool fileManager = WindowFind::isFileManager(saved.bundleIdentifier);
    std::vector<const LiveWindow*> candidates;
    for (const LiveWindow* window : desktop.windowsOf(saved.bundleIdentifier)) {
        if (fileManager && window->title.value_or(QString()).isEmpty()) continue;
        if (!context_.isUsed(window->number)) candidates.push_back(window);
    }
    if (candidates.empty()) return false;
    const LiveWindow* chosen = candidates.front();
    if (saved.title && !saved.title->isEmpty())
        for (const LiveWindow* window : candidates)
            if (window->title == saved.title) {
                chosen = window;
                break;
            }
    context_.markUsed(chosen->number);
    applyMinimizedState(*chosen, saved);
    if (const auto target =
            SpaceGeometry::targetFrame(saved, context_.screenIndexMapping, context_.sortedCurrentScreens))
        applyFrame(*chosen, *target);
    return true;
}

void WindowPlacement::applyMinimizedState(const LiveWindow& window, const WindowSnapshot& saved) {
    // A window saved minimized is left in whatever state it is in.
    if (saved.isMinimized) return;
    if (window.minimized) system_.setMinimized(window.number, false);
    system_.activateApplication(window.pid);
    system_.raiseWindow(window.number);
}

void WindowPlacement::applyFrame(const LiveWindow& window, const QRectF& target) {
    if (SpaceGeometry::withinTolerance(window.frame, target)) return;
    SwiftManager::shared().removeMaximizedEntries(window.number);
    system_.setFrame(window.number, target);
    const WindowNumber number = window.number;
    checks_.push_back(Clock::shared().singleShot(readBackDelay, [this, number, target] {
        const auto now = system_.window(number);
        if (now && !SpaceGeometry::withinTolerance(now->bounds, target)) system_.setFrame(number, target);
    }));
}

} // namespace vl
