// What a recognised double tap runs: the first binding that holds the shortcut decides.
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftKeyboardMonitor.h"
#include "Input/Windows/SwiftManager.h"
#include "Input/Windows/WindowFind.h"

namespace vl {

namespace {

bool bound(SwiftKeyboardAction action, SwiftShortcut shortcut) {
    return SwiftKeyboard::shortcut(action) == shortcut;
}

// Tells the rest of the app that a gesture ran; the launcher window looks at "function" so
// that the gestures that open it do not close it again.
void postFunctionExecuted(const QString& functionKey = {}) {
    QVariantMap info{
        {QStringLiteral("source"), localized(QStringLiteral("vantaloop.struct.feature.swift.title"))}};
    if (!functionKey.isEmpty()) info.insert(QStringLiteral("function"), localized(functionKey));
    NotificationCenter::shared().post(QStringLiteral("FunctionExecuted"), info);
}

// Hides a launcher that shows its search; otherwise toggles the wanted mode.
void toggleLauncherWindow(const std::function<void()>& toggle) {
    const auto& hooks = gestureHooks();
    if (gesture::call(hooks.isLauncherShowingSearch)) {
        if (hooks.hideLauncher) hooks.hideLauncher();
    } else if (toggle) {
        toggle();
    }
}

void toggleFocusSetting() {
    auto& settings = SettingsStore::shared();
    settings.setValue(QStringLiteral("focus"), !settings.boolOr(QStringLiteral("focus"), false));
    NotificationCenter::shared().post(QStringLiteral("FocusConfigChanged"));
}

void slideOrUnslideWindowUnderMouse() {
    const auto window = WindowFind::windowUnderMouse();
    if (!window) return;
    const auto& hooks = gestureHooks();
    if (hooks.slidWindows) {
        for (const auto& slid : hooks.slidWindows()) {
            if (slid && slid->windowData.pid == window->pid && slid->windowData.wid == window->wid) {
                if (hooks.unslideWindow) hooks.unslideWindow(slid);
                return;
            }
        }
    }
    if (hooks.slideWindow) hooks.slideWindow(*window);
}

void toggleSwitcher() {
    const auto& hooks = gestureHooks();
    if (gesture::call(hooks.isSwitcherShown)) {
        if (hooks.hideSwitcher) hooks.hideSwitcher();
    } else if (!gesture::call(hooks.isSwitcherLoading) && hooks.openSwitcherForSelection) {
        hooks.openSwitcherForSelection();
    }
}

} // namespace

bool SwiftKeyboardMonitor::performLinkAction(SwiftShortcut shortcut) {
    for (const auto& [linkId, linkShortcut] : linkShortcuts_) {
        if (linkShortcut != shortcut) continue;
        // Only the first link on this modifier is tried; a vanished one lets the actions run.
        for (const GestureLink& link : gesture::links()) {
            if (link.id != linkId) continue;
            postFunctionExecuted();
            resetState();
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

void SwiftKeyboardMonitor::performAction(SwiftShortcut shortcut) {
    const auto& hooks = gestureHooks();
    if (performLinkAction(shortcut)) return;

    if (bound(SwiftKeyboardAction::launcher, shortcut)) {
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

    // Window actions: announced even when nothing is bound to the shortcut.
    postFunctionExecuted();
    resetState();
    auto& windows = SwiftManager::shared();
    if (bound(SwiftKeyboardAction::minimize, shortcut))
        windows.minimizeWindow();
    else if (bound(SwiftKeyboardAction::restore, shortcut))
        windows.restoreMinimizedWindow();
    else if (bound(SwiftKeyboardAction::maximize, shortcut))
        windows.maximizeWindow(std::nullopt, SwiftKeyboard::maximizeMode());
    else if (bound(SwiftKeyboardAction::close, shortcut))
        windows.closeWindow(std::nullopt, SwiftKeyboard::closeMode());
    else
        return;
    prune();
}

} // namespace vl
