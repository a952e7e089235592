/*
 * Decides what the launcher window does on a toggle, a key, a click, another feature's run or a
 * change of screens, and works out where it stands and how far a panel row scrolls. The deciding
 * functions work from the state handed to them and change nothing, so the caller carries out the
 * answer. Tab in keyDecision goes through tabSwitchesMode, and centeredFrame takes its size from
 * clampedToVisible. The two height functions at the end are the ones that reach stored settings.
 */
#include "Launcher/Window/LauncherWinRules.h"

#include "Base/SettingsStore.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Platform/InputEvent.h"

#include <algorithm>

namespace vl {

ToggleAction toggleAction(const ToggleState& state, LauncherMode requested, bool debounce) {
    if (state.onShow) {
        // Tested before the debounce, so a quick second shortcut for another mode still switches.
        if (state.current != requested) return ToggleAction::switchMode;
        // While up, the time since the last show counts: shown at 10.0, a toggle at 10.1 does
        // nothing and one at 10.3 hides. While down, the time since the last hide counts.
        if (debounce && state.now - state.lastShowTime < kLauncherDebounceSeconds)
            return ToggleAction::nothing;
        // A window already fading out is not told to hide again.
        return state.hasWindow && !state.isHiding ? ToggleAction::hide : ToggleAction::nothing;
    }
    if (debounce && state.now - state.lastHideTime < kLauncherDebounceSeconds) return ToggleAction::nothing;
    return ToggleAction::show;
}

bool tabSwitchesMode(LauncherMode mode, TabKeyType tabKey, std::uint64_t flags) {
    if (flags & EventFlags::ShortcutModifiers) return false;
    // Only the two-way setting lets Tab leave the search; other enabled settings just lead into
    // it.
    if (mode == LauncherMode::search) return tabKey == TabKeyType::bidirectional;
    if (mode == LauncherMode::launcher || mode == LauncherMode::spaceSorting)
        return tabKey != TabKeyType::disabled;
    return false;
}

KeyDecision keyDecision(const KeyContext& context, std::uint16_t keyCode, std::uint64_t flags, bool keyUp) {
    // An empty decision means pass without swallowing, so the key goes on to the focused field.
    if (!context.windowVisible || context.isHiding) return {};
    // The launcher settings window keeps the launcher on screen beside it, so keys that would hide
    // it are left alone. Escape in the search never hides it (it empties the search, then goes back
    // to the panels), and without it a search covering the screen would hide the settings window
    // with no key to leave it.
    const bool escapeInSearch = keyCode == kLauncherKeyEscape && context.mode == LauncherMode::search;
    if (context.settingsWindowOpen && !escapeInSearch) return {};
    if (context.mode == LauncherMode::settings || context.mode == LauncherMode::space) return {};
    if (keyCode == kLauncherKeyEscape) {
        if (context.menuHasEscape) return {};
        // The key-down is swallowed without acting, so the field never sees half of a press that
        // the key-up will finish.
        if (!keyUp) return {KeyAction::swallowOnly, true};
        return {context.mode == LauncherMode::search ? KeyAction::escapeInSearch : KeyAction::hideWindow,
                true};
    }
    if (keyCode == kLauncherKeyTab && tabSwitchesMode(context.mode, context.tabKey, flags)) {
        if (!keyUp) return {KeyAction::swallowOnly, true};
        return {context.mode == LauncherMode::search ? KeyAction::toLauncher : KeyAction::toSearch, true};
    }
    return {};
}

bool clickHidesLauncher(const ClickContext& context) {
    if (!context.windowVisible || context.isHiding || context.settingsWindowOpen || context.dialogShowing)
        return false;
    if (context.mode == LauncherMode::settings || context.mode == LauncherMode::search) return false;
    if (context.keepMode || context.insideWindow || context.insideOwnDialog) return false;
    return true;
}

bool functionExecutedHides(const QString& source, const QString& function, bool settingsWindowOpen,
                           bool onShow, const QString& launcherTitle, const QString& spaceTitle) {
    if (settingsWindowOpen) return false;
    if (source == launcherTitle) return false;
    if (function == launcherTitle || function == spaceTitle) return false;
    return onShow;
}

QSizeF clampedToVisible(const QSizeF& size, const QRectF& visibleFrame) {
    // An empty frame would clamp the size to nothing, so the size is kept as it is.
    if (visibleFrame.width() <= 0 || visibleFrame.height() <= 0) return size;
    return {std::min(size.width(), visibleFrame.width()), std::min(size.height(), visibleFrame.height())};
}

int scrollRevealing(const QList<int>& columnLefts, int left, int right, int viewWidth, int maxScroll) {
    // The smallest scroll that brings the column's right edge into view. With lefts 0, 200, 400,
    // 600, a view of 500 and the column 600 to 800, it is 300: a maxScroll of 400 gives 400, while
    // one of 300 stops at 200.
    const int least = right - viewWidth;
    if (least <= 0) return 0;
    int reachable = 0;
    for (const int columnLeft : columnLefts) {
        // Relies on the edges being in ascending order.
        if (columnLeft > maxScroll) break;
        if (columnLeft >= least && columnLeft <= left) return columnLeft;
        reachable = columnLeft;
    }
    return reachable;
}

QRectF centeredFrame(const QSizeF& size, const QRectF& visibleFrame) {
    // Clamped before centring: 1200 by 400 in a 1000 by 800 frame at the origin becomes 1000 by
    // 400 at (0, 200).
    const QSizeF kept = clampedToVisible(size, visibleFrame);
    return {visibleFrame.center().x() - kept.width() / 2, visibleFrame.center().y() - kept.height() / 2,
            kept.width(), kept.height()};
}

std::optional<QRectF> visibleFrameAfterScreenChange(const QRectF& placedIn, const std::vector<QRectF>& frames,
                                                    const std::vector<QRectF>& visibleFrames,
                                                    const QRectF& underPointer) {
    if (std::find(visibleFrames.begin(), visibleFrames.end(), placedIn) != visibleFrames.end())
        return std::nullopt;
    // Both lists must name the screens in the same order. The full frame is tested, so a centre
    // now under a desktop panel still finds its screen.
    for (std::size_t i = 0; i < frames.size() && i < visibleFrames.size(); ++i)
        if (frames[i].contains(placedIn.center())) return visibleFrames[i];
    return underPointer;
}

double launcherHeightFor(double tallestPanel) {
    return std::max(kLauncherMinContentHeight, tallestPanel);
}

void saveLauncherMaxHeight(double height) {
    auto& store = SettingsStore::shared();
    double stored = store.doubleOr(QStringLiteral("launcherMaxHeight"), 0);
    // Written as a negated test so that NaN counts as 0 too. Saving 0 over a stored -5 therefore
    // writes nothing.
    if (!(stored > 0)) stored = 0;
    if (height != stored) store.setValue(QStringLiteral("launcherMaxHeight"), height);
}

double readLauncherMaxHeight() {
    const double stored = storedLauncherNumber(QStringLiteral("launcherMaxHeight"));
    return stored > 0 ? stored : kLauncherMinContentHeight;
}

} // namespace vl
