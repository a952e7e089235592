// What a finished stroke runs: the window actions first, then the features, the links last.
#include "Base/MainQueue.h"
#include "Gestures/GestureActions.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftMouse.h"
#include "Gestures/SwiftMouseManager.h"
#include "Gestures/SwiftMouseMonitor.h"
#include "Input/Windows/SwiftManager.h"
#include "Input/Windows/WindowFind.h"

namespace vl {

namespace {
using gesture::postFunctionExecuted;

const QString launcherTitle = QStringLiteral("vantaloop.struct.feature.launcher.title");
const QString spaceTitle = QStringLiteral("vantaloop.struct.feature.space.title");
} // namespace

// Walks the actions in kSwiftKeyboardActions order and stops at the first match, so when two
// actions share a gesture only the earlier one runs. Links get the stroke only if no action
// matches. A feature that is off returns before postFunctionExecuted(), so its stroke is not
// reported as executed.
void SwiftMouseMonitor::performAction(const std::vector<SwiftMouseDirection>& directions,
                                      const QPointF& releasePoint) {
    const auto& hooks = gestureHooks();
    // The first action whose gesture matches takes the stroke, even when its feature is off.
    std::optional<SwiftKeyboardAction> taker;
    for (SwiftKeyboardAction action : kSwiftKeyboardActions) {
        if (matches(SwiftMouse::gesture(action), directions)) {
            taker = action;
            break;
        }
    }
    if (!taker) {
        performLinkAction(directions);
        return;
    }
    auto& windows = SwiftManager::shared();
    switch (*taker) {
    case SwiftKeyboardAction::minimize:
        postFunctionExecuted();
        windows.minimizeWindow(targetWindow_);
        break;
    case SwiftKeyboardAction::restore:
        postFunctionExecuted();
        windows.restoreMinimizedWindow();
        break;
    case SwiftKeyboardAction::maximize:
        postFunctionExecuted();
        // The mode is read when the stroke ends, so the setting in force at that moment applies.
        windows.maximizeWindow(targetWindow_, SwiftMouse::maximizeMode());
        break;
    case SwiftKeyboardAction::close:
        postFunctionExecuted();
        windows.closeWindow(targetWindow_, SwiftMouse::closeMode());
        break;
    case SwiftKeyboardAction::launcher:
        if (!gesture::call(hooks.isLauncherEnabled)) return;
        postFunctionExecuted(launcherTitle);
        gesture::toggleLauncherWindow(hooks.toggleLauncher);
        break;
    case SwiftKeyboardAction::space:
        if (!gesture::call(hooks.isSpaceEnabled)) return;
        postFunctionExecuted(spaceTitle);
        gesture::toggleLauncherWindow(hooks.toggleSpaceView);
        break;
    case SwiftKeyboardAction::focus:
        postFunctionExecuted();
        gesture::toggleFocusSetting();
        break;
    case SwiftKeyboardAction::slide: {
        if (!gesture::call(hooks.isSlideEnabled)) return;
        postFunctionExecuted();
        // Without a target window, the window now under the mouse takes its place. If there is
        // none either, nothing slides, although the stroke has already been reported.
        const auto window = targetWindow_ ? targetWindow_ : WindowFind::windowUnderMouse();
        if (window) gesture::slideOrUnslide(*window);
        break;
    }
    case SwiftKeyboardAction::switcher:
        if (!gesture::call(hooks.isSwitcherEnabled)) return;
        postFunctionExecuted();
        // The same stroke opens and closes the switcher, depending on whether it is shown now.
        if (gesture::call(hooks.isSwitcherShown)) {
            if (hooks.hideSwitcher) hooks.hideSwitcher();
        } else {
            openSwitcher(std::nullopt, releasePoint); // select mode: it stays open
        }
        break;
    }
}

// Turns the stroke into a gesture, the gesture into a link id and the id into a listed link. False
// means one of these steps found nothing; true means the opening was queued, not that it
// succeeded.
bool SwiftMouseMonitor::performLinkAction(const std::vector<SwiftMouseDirection>& directions) {
    std::optional<SwiftMouseGesture> drawn;
    for (SwiftMouseGesture candidate : kSwiftMouseGestures) {
        if (matches(candidate, directions)) {
            drawn = candidate;
            break;
        }
    }
    if (!drawn) return false;
    const auto linkId = SwiftMouseManager::shared().linkId(*drawn);
    if (!linkId) return false;
    // The manager supplies only an id, while the path comes from this list. An id whose link is no
    // longer listed falls through to the final false.
    for (const GestureLink& link : gesture::links()) {
        if (link.id != *linkId) continue;
        postFunctionExecuted();
        // Opened after the event: the tap's callback never waits for a launch.
        MainQueue::async([path = link.path] {
            // The task owns a copy of the path, so it does not depend on the link list still
            // existing. The hook is looked up when the task runs, and an empty one is skipped.
            if (const auto& open = gestureHooks().openLink) open(path);
        });
        return true;
    }
    return false;
}

} // namespace vl
