// What a recognised double tap runs: the first binding that holds the shortcut decides.
#include "Base/MainQueue.h"
#include "Gestures/GestureActions.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftKeyboardMonitor.h"
#include "Input/Windows/SwiftManager.h"
#include "Input/Windows/WindowFind.h"

#include <functional>

namespace vl {

namespace {

// An unbound action yields an empty optional, which equals no shortcut, so it can't match here.
bool bound(SwiftKeyboardAction action, SwiftShortcut shortcut) {
    return SwiftKeyboard::shortcut(action) == shortcut;
}

using gesture::postFunctionExecuted;
using gesture::toggleFocusSetting;
using gesture::toggleLauncherWindow;

// With no window under the mouse the gesture does nothing further.
void slideOrUnslideWindowUnderMouse() {
    if (const auto window = WindowFind::windowUnderMouse()) gesture::slideOrUnslide(*window);
}

// A shown switcher is hidden, one still loading is left alone, and otherwise it is opened. The
// loading test keeps a second double tap from asking for another opening while the first is under
// way.
void toggleSwitcher() {
    const auto& hooks = gestureHooks();
    if (gesture::call(hooks.isSwitcherShown)) {
        if (hooks.hideSwitcher) hooks.hideSwitcher();
    } else if (!gesture::call(hooks.isSwitcherLoading) && hooks.openSwitcherForSelection) {
        hooks.openSwitcherForSelection();
    }
}

} // namespace

// Returns true when a link took the double tap, which tells performAction to stop; false lets the
// bound actions have their turn.
bool SwiftKeyboardMonitor::performLinkAction(SwiftShortcut shortcut) {
    // The map is ordered by link id, so the lowest id wins. If links 3 and 7 share a modifier and
    // 3 is no longer in the list, the result is false and 7 is not tried.
    for (const auto& [linkId, linkShortcut] : linkShortcuts_) {
        if (linkShortcut != shortcut) continue;
        // Only the first link on this modifier is tried; a vanished one lets the actions run.
        for (const GestureLink& link : gesture::links()) {
            if (link.id != linkId) continue;
            postFunctionExecuted();
            resetState();
            // The path is copied into the block because the loop's reference to the link has ended
            // by the time it runs. The block holds no pointer to the monitor, and the hook is
            // looked up when it runs.
            MainQueue::async([path = link.path] {
                if (const auto& open = gestureHooks().openLink) open(path);
            });
            prune();
            return true;
        }
        return false;
    }
    return false;
}

// Tries links first, then launcher, space, focus, slide and switcher, and the window actions last.
// The first match returns, so a modifier stored for two actions runs the earlier one in this
// sequence.
void SwiftKeyboardMonitor::performAction(SwiftShortcut shortcut) {
    const auto& hooks = gestureHooks();
    if (performLinkAction(shortcut)) return;

    if (bound(SwiftKeyboardAction::launcher, shortcut)) {
        // A bound launcher that is switched off still ends the search: nothing is announced and no
        // later binding is tried.
        if (!gesture::call(hooks.isLauncherEnabled)) return;
        postFunctionExecuted(QStringLiteral("vantaloop.struct.feature.launcher.title"));
        resetState();
        toggleLauncherWindow(hooks.toggleLauncher);
        prune();
        return;
    }
    if (bound(SwiftKeyboardAction::space, shortcut)) {
        if (!gesture::call(hooks.isSpaceEnabled)) return;
        postFunctionExecuted(QStringLiteral("vantaloop.struct.feature.space.title"));
        resetState();
        toggleLauncherWindow(hooks.toggleSpaceView);
        prune();
        return;
    }
    if (bound(SwiftKeyboardAction::focus, shortcut)) {
        // No enable test: this gesture is itself the Focus switch.
        postFunctionExecuted();
        resetState();
        toggleFocusSetting();
        prune();
        return;
    }
    if (bound(SwiftKeyboardAction::slide, shortcut)) {
        if (!gesture::call(hooks.isSlideEnabled)) return;
        postFunctionExecuted();
        resetState();
        slideOrUnslideWindowUnderMouse();
        prune();
        return;
    }
    if (bound(SwiftKeyboardAction::switcher, shortcut)) {
        if (!gesture::call(hooks.isSwitcherEnabled)) return;
        postFunctionExecuted();
        resetState();
        toggleSwitcher();
        prune();
        return;
    }

    // Window actions. A shortcut bound to nothing is not announced (that would hide the
    // launcher and the switcher for a key the user never bound); its pair still ends.
    std::function<void()> action;
    auto& windows = SwiftManager::shared();
    // The chain only picks a closure, so announcing and resetting can follow in one place. The
    // maximize and close modes are read from the store when the closure runs.
    if (bound(SwiftKeyboardAction::minimize, shortcut))
        action = [&windows] { windows.minimizeWindow(); };
    else if (bound(SwiftKeyboardAction::restore, shortcut))
        action = [&windows] { windows.restoreMinimizedWindow(); };
    else if (bound(SwiftKeyboardAction::maximize, shortcut))
        action = [&windows] { windows.maximizeWindow(std::nullopt, SwiftKeyboard::maximizeMode()); };
    else if (bound(SwiftKeyboardAction::close, shortcut))
        action = [&windows] { windows.closeWindow(std::nullopt, SwiftKeyboard::closeMode()); };
    if (!action) {
        resetState();
        return;
    }
    postFunctionExecuted();
    resetState();
    // The state is reset before the action, so the finished pair is already cleared while window
    // code runs.
    action();
    prune();
}

} // namespace vl
