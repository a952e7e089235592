/*
 * Minimizes, restores and activates windows, and delays follow-up work until a window has focus.
 * Minimizing puts an entry on minList_, which restoring takes from the end, so the latest window
 * comes back first. Bringing a window to the front may register a focus wait, which ends when the
 * window becomes active, disappears or reaches its deadline. The waits share one change
 * observation that exists only while some wait is pending.
 */
#include "Input/Windows/SwiftManager.h"

#include "Base/MainQueue.h"
#include "Input/Windows/SwiftManagerState.h"
#include "Input/Windows/WindowActivator.h"
#include "Input/Windows/WindowFind.h"

#include <algorithm>
#include <set>

namespace vl {

SwiftManager& SwiftManager::shared() {
    static SwiftManager instance;
    return instance;
}

SwiftManager::SwiftManager() = default;
SwiftManager::~SwiftManager() = default;

std::optional<SwiftManager::Target>
SwiftManager::resolveTarget(const std::optional<WindowData>& window) const {
    const auto chosen = window ? window : WindowFind::windowUnderMouse();
    if (!chosen) return std::nullopt;
    // An element already carried by the window saves the lookup. Without one there is nothing to
    // act on, and the caller gets no target.
    const auto element = chosen->element ? chosen->element : WindowActivator::findAXWindow(*chosen);
    if (!element) return std::nullopt;
    return Target{*chosen, *element};
}

// Copies just these fields, so state such as isMinimized keeps its default in the stored entry and
// must be read afresh from the system.
WindowData SwiftManager::storedEntry(const WindowData& window, WindowNumber element) {
    WindowData entry;
    entry.pid = window.pid;
    entry.wid = window.wid;
    entry.app = window.app;
    entry.bounds = window.bounds;
    entry.element = element;
    return entry;
}

// ---- focus wait ----

void SwiftManager::waitUntilFocused(WindowNumber element, std::function<void()> completion) {
    // The callbacks below hold this id rather than a pointer, so one that fires after the wait has
    // ended finds nothing and does no harm.
    const int id = nextFocusWait_++;
    auto wait = std::make_unique<FocusWait>();
    wait->element = element;
    wait->completion = std::move(completion);
    // At the deadline the wait is erased and its completion is dropped without being called.
    wait->deadline = Clock::shared().singleShot(focusWaitLimit, [this, id] {
        focusWaits_.erase(id);
        if (focusWaits_.empty()) focusObservation_.reset();
    });
    focusWaits_[id] = std::move(wait);
    // A size of 1 means this is the first pending wait, so the shared observation starts here;
    // later waits reuse it.
    if (focusWaits_.size() == 1)
        focusObservation_ = WindowSystem::shared()->observeChanges([this] { checkFocusWaits(); });
    // The caller goes on at once; the first look happens after the current event.
    MainQueue::async(this, [this, id] { checkFocusWait(id); });
}

void SwiftManager::checkFocusWait(int id) {
    auto found = focusWaits_.find(id);
    if (found == focusWaits_.end()) return;
    auto system = WindowSystem::shared();
    const WindowNumber element = found->second->element;
    const bool gone = !system->window(element);
    const bool focused = !gone && system->activeWindow() == element;
    // The window exists but is not active yet: keep waiting for the next change or the deadline.
    if (!gone && !focused) return;
    // The completion is moved out and the wait erased before the call, because the completion may
    // itself start a new wait and change the map.
    auto completion = std::move(found->second->completion);
    focusWaits_.erase(found);
    if (focusWaits_.empty()) focusObservation_.reset();
    if (focused && completion) completion();
}

void SwiftManager::checkFocusWaits() {
    // The ids are copied first because checkFocusWait erases entries and a completion can add
    // some, which would upset a loop over the map itself. An id that has ended meanwhile is
    // skipped there.
    std::vector<int> ids;
    for (const auto& [id, wait] : focusWaits_)
        ids.push_back(id);
    for (int id : ids)
        checkFocusWait(id);
}

// ---- bringing to front ----

void SwiftManager::bringToFront(const WindowData& window, WindowNumber element, std::function<void()> then) {
    auto system = WindowSystem::shared();
    if (system->application(window.pid) && system->activateApplication(window.pid)) {
        // After a successful raise, `then` waits for focus. If the raise fails but the activator
        // succeeds, `then` runs at once; if both fail it is dropped.
        if (WindowActivator::raiseWindow(element)) {
            waitUntilFocused(element, std::move(then));
        } else if (WindowActivator::activate(window.wid, window.pid)) {
            if (then) then();
        }
        return;
    }
    if (WindowActivator::activate(window.wid, window.pid) && then) then();
}

void SwiftManager::bringToFrontViaActivator(const WindowData& window, WindowNumber element) {
    // The reverse order of bringToFront: the activator goes first, and activating the application
    // is the fallback.
    if (!WindowActivator::activate(window.wid, window.pid)) bringToFront(window, element, {});
}

void SwiftManager::activateWindow(const WindowData& window) {
    auto system = WindowSystem::shared();
    // For such an entry only the application is activated; no window element is looked up.
    if (window.isTimeout) {
        system->activateApplication(window.pid);
        return;
    }
    const auto element = window.element ? window.element : WindowActivator::findAXWindow(window);
    if (!element) return;
    // A minimized window has to be restored before it can be brought forward; if that fails, it is
    // left alone.
    if (window.isMinimized && !system->setMinimized(*element, false)) return;
    bringToFront(window, *element, {});
}

// ---- minimize and restore ----

void SwiftManager::minimizeWindow(const std::optional<WindowData>& window) {
    const auto target = resolveTarget(window);
    if (!target) return;
    // Removing the older entry keeps a window listed once and moves it to the end: with A, B
    // listed, minimizing A gives B, A, and A is restored first.
    std::erase_if(minList_, [&](const WindowData& e) { return sameWindow(e, target->window); });
    minList_.push_back(storedEntry(target->window, target->element));
    WindowSystem::shared()->setMinimized(target->element, true);
}

void SwiftManager::restoreMinimizedWindow() {
    auto system = WindowSystem::shared();
    // Entries are popped before they are checked, so a failed restore is not retried. With A, B, C
    // listed and C already restored by hand, C is dropped, B is restored and A stays for the next
    // call.
    while (!minList_.empty()) {
        const WindowData entry = minList_.back();
        minList_.pop_back();
        if (!entry.element) return;
        const auto info = system->window(*entry.element);
        if (!info || !info->minimized) continue; // gone, or restored by hand meanwhile
        if (!system->setMinimized(*entry.element, false)) return;
        bringToFrontViaActivator(entry, *entry.element);
        return;
    }
}

void SwiftManager::pruneMinimizedList() {
    const auto list = WindowSystem::shared()->windowList(WindowSystem::ListScope::All);
    if (!list) return; // an unreadable list says nothing about which windows are gone
    // Keyed by pid and window number together. Listed windows without a pid are left out, so they
    // cannot keep an entry alive. The saved maximized entries and frame watches are pruned by the
    // same test.
    std::set<std::pair<std::int32_t, std::uint32_t>> existing;
    for (const auto& info : *list)
        if (info.pid) existing.emplace(*info.pid, info.number);
    const auto gone = [&](std::int32_t pid, std::uint32_t wid) { return !existing.count({pid, wid}); };
    std::erase_if(minList_, [&](const WindowData& e) { return gone(e.pid, e.wid); });
    std::erase_if(maxList_, [&](const WindowData& e) { return gone(e.pid, e.wid); });
    std::erase_if(sizeChangeTimers_, [&](const auto& item) { return gone(item.first.pid, item.first.wid); });
}

} // namespace vl
