/*
 * Moves live windows to their saved places and later checks that the frames took. place marks the
 * window as used in the shared context, brings it over, sets its frame and notes there which
 * window was shown last and which was in front. A frame that had to be set is queued in checks_,
 * which a single-shot timer works off in batches, and the settled callback waits until that queue
 * is empty.
 */
#include "Space/WindowPlacement.h"

#include "Input/Windows/SwiftManager.h"
#include "Space/SpaceGeometry.h"
#include "Space/WindowClaims.h"

#include <algorithm>
#include <unordered_map>

namespace vl {

std::optional<QRectF> WindowPlacement::target(const WindowSnapshot& saved) const {
    return SpaceGeometry::targetFrame(saved, context_.screenIndexMapping, context_.sortedCurrentScreens);
}

const LiveWindow* WindowPlacement::choose(const LiveDesktop& desktop, const WindowSnapshot& saved) const {
    // Stays empty when the saved screen has no mapping; the screen then counts as missed for each
    // candidate and does not affect the choice.
    std::optional<int> screen;
    if (const auto mapped = context_.screenIndexMapping.find(saved.screenIndex);
        mapped != context_.screenIndexMapping.end())
        screen = mapped->second;
    std::vector<const LiveWindow*> candidates;
    for (const LiveWindow* window : desktop.windowsInShownOrder(saved.bundleIdentifier))
        if (!context_.isUsed(window->number)) candidates.push_back(window);
    return chooseNewWindow(saved, candidates, target(saved), screen, context_.sortedCurrentScreens);
}

bool WindowPlacement::matchAndPlace(const LiveDesktop& desktop, const WindowSnapshot& saved) {
    const LiveWindow* chosen = choose(desktop, saved);
    if (!chosen) return false;
    place(*chosen, saved);
    return true;
}

void WindowPlacement::place(const LiveWindow& chosen, const WindowSnapshot& saved) {
    // Without the mark, choose could offer this window again to the next saved window of the
    // application.
    context_.markUsed(chosen.number);
    if (!chosen.onCurrentDesktop) system_.moveToCurrentDesktop(chosen.number);
    if (const auto frame = target(saved)) applyFrame(chosen, *frame);
    // A window saved minimized is left in whatever state it is in; any other is shown. Only one
    // window is activated, when the restore ends, so focus does not run across every window.
    if (!saved.isMinimized) {
        if (chosen.minimized) system_.setMinimized(chosen.number, false);
        context_.lastShown = chosen.number;
        // Set only inside this branch, so a front window that was saved minimized is not recorded
        // as the one in front.
        if (saved.isFront) context_.frontWindow = chosen.number;
    }
}

void WindowPlacement::applyFrame(const LiveWindow& window, const QRectF& target) {
    // A window already in place is not set, queued or waited for.
    if (SpaceGeometry::withinTolerance(window.frame, target)) return;
    SwiftManager::shared().removeMaximizedEntries(window.number);
    system_.setFrame(window.number, target);
    checks_.push_back({window.number, target, Clock::shared().monotonic() + readBackDelay});
    schedule();
}

void WindowPlacement::schedule() {
    // One timer serves the whole queue. Checks added while it runs are picked up by the schedule
    // call at the end of readBack.
    if (readBackTimer_.isActive() || checks_.empty()) return;
    const double wait = std::max(0.0, checks_.front().due - Clock::shared().monotonic());
    readBackTimer_ = Clock::shared().singleShot(wait, [this] {
        // Cleared first, so that schedule, called from readBack, does not take the fired timer for
        // a running one.
        readBackTimer_ = {};
        readBack();
    });
}

void WindowPlacement::readBack() {
    const double now = Clock::shared().monotonic();
    // Checks still waiting go to the front, those due to the back: at 12.40 a check due at 12.40
    // is taken and one due at 12.45 stays.
    const auto due =
        std::partition(checks_.begin(), checks_.end(), [now](const Check& c) { return c.due > now; });
    std::vector<Check> ready(due, checks_.end());
    checks_.erase(due, checks_.end());
    if (!ready.empty()) {
        // One read for every window due; an unreadable list leaves the frames as they were set.
        std::unordered_map<WindowNumber, QRectF> frames;
        if (const auto list = system_.windowList(WindowSystem::ListScope::All))
            for (const WindowInfo& info : *list)
                frames.emplace(info.number, info.bounds);
        // A window no longer in the list is skipped. The second setFrame is not queued again, so a
        // window that keeps clamping its frame cannot hold up the settled callback.
        for (const Check& check : ready) {
            const auto found = frames.find(check.number);
            if (found != frames.end() && !SpaceGeometry::withinTolerance(found->second, check.target))
                system_.setFrame(check.number, check.target);
        }
    }
    schedule();
    // The exchange empties settled_ before the call, so the callback runs once and may itself
    // register a new one.
    if (checks_.empty() && settled_) std::exchange(settled_, nullptr)();
}

void WindowPlacement::whenSettled(std::function<void()> settled) {
    if (checks_.empty()) {
        if (settled) settled();
        return;
    }
    // One callback is held: a second call while checks are pending replaces the first.
    settled_ = std::move(settled);
}

} // namespace vl
