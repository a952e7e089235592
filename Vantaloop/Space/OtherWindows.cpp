/*
 * Picks the windows a restore should clear away and carries out the chosen mode on them, and
 * separately brings the stored focus setting in line with a snapshot. Picking only reads the
 * desktop already taken; the system is touched when the resulting list is applied.
 */
#include "Space/OtherWindows.h"

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Space/SpaceGeometry.h"

#include <set>

namespace vl {

std::vector<LiveWindow> otherWindows(const LiveDesktop& desktop, const SpaceTable& space,
                                     const RestorationContext& context) {
    std::set<QString> snapshotApps;
    for (const WindowSnapshot& window : space.windows)
        snapshotApps.insert(window.bundleIdentifier);
    std::set<int> targetScreens;
    for (const auto& [saved, current] : context.screenIndexMapping)
        targetScreens.insert(current);

    std::vector<LiveWindow> result;
    // With no saved screen mapped to a current one, no window qualifies.
    if (targetScreens.empty()) return result;
    for (const LiveWindow& window : desktop.windows()) {
        if (window.minimized || !window.onCurrentDesktop || snapshotApps.count(window.appId)) continue;
        // The mapping's values index sortedCurrentScreens, so the window's screen must be looked
        // up in that same list for the two to compare.
        const int screen = SpaceGeometry::screenIndexOfWindow(window.frame, context.sortedCurrentScreens);
        if (targetScreens.count(screen)) result.push_back(window);
    }
    return result;
}

void applyRestoreMode(WindowSystem& system, SpaceRestoreMode mode, const std::vector<LiveWindow>& windows) {
    if (mode == SpaceRestoreMode::keep) return;
    for (const LiveWindow& window : windows) {
        if (mode == SpaceRestoreMode::minimize)
            system.setMinimized(window.number, true);
        else
            system.pressCloseButton(window.number);
    }
}

void applyFocusMode(SpaceFocusMode mode) {
    if (mode == SpaceFocusMode::keep) return;
    const bool wanted = mode == SpaceFocusMode::enable;
    auto& store = SettingsStore::shared();
    // A setting never stored counts as off, so asking for off then writes and posts nothing.
    if (store.boolOr("focus", false) == wanted) return;
    store.setValue("focus", wanted);
    NotificationCenter::shared().post("FocusConfigChanged");
}

} // namespace vl
