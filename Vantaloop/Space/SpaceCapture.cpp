#include "Space/SpaceCapture.h"

#include "Input/Windows/WindowData.h"
#include "Space/SpaceGeometry.h"

#include <algorithm>
#include <set>

namespace vl {

SpaceTable captureLayout(const LiveDesktop& desktop, const std::vector<ScreenRect>& screens,
                         const QPointF& pointer, SpaceScreen scope, const QString& name, SpaceFocusMode focus,
                         qint64 orderIndex, const ShownFrameSource& shownFrames) {
    SpaceTable space;
    space.name = name;
    space.focus = focus;
    space.orderIndex = orderIndex;
    space.version = kCurrentSpaceVersion;

    const auto frameOf = [&](const LiveWindow& window) {
        const std::optional<QRectF> shown = shownFrames ? shownFrames(window.number) : std::nullopt;
        return shown.value_or(window.frame);
    };
    // The front window: the first shown one on this desktop (the list runs front to back).
    const LiveWindow* front = nullptr;
    for (const LiveWindow& window : desktop.windows())
        if (window.onCurrentDesktop && !window.minimized) {
            front = &window;
            break;
        }
    const auto sorted = SpaceGeometry::sortedScreens(screens);
    std::vector<ScreenRect> targets = screens;
    // The current screen is the front window's, as the other choices are about windows; the
    // pointer, at the tray when the snapshot is taken from its menu, counts only without one.
    if (scope == SpaceScreen::current && front && !sorted.empty()) {
        targets = {sorted[size_t(SpaceGeometry::screenIndexOfWindow(frameOf(*front), sorted))]};
    } else if (scope == SpaceScreen::current && !screens.empty()) {
        const auto under = std::find_if(screens.begin(), screens.end(),
                                        [&](const ScreenRect& s) { return containsPoint(s.frame, pointer); });
        targets = {under != screens.end() ? *under : screens.front()};
    }
    std::set<int> captured;
    for (int j = 0; j < int(sorted.size()); ++j) {
        const bool target = std::any_of(targets.begin(), targets.end(),
                                        [&](const ScreenRect& s) { return s == sorted[size_t(j)]; });
        if (!target) continue;
        space.screens.append(
            {j, sorted[size_t(j)].frame, !screens.empty() && sorted[size_t(j)] == screens.front()});
        captured.insert(j);
    }

    // Application by application, in the order they started; within one in the order its
    // windows were first shown, the order a restore claims them in.
    std::vector<QString> appIds;
    for (const RunningApp& app : desktop.apps())
        if (std::find(appIds.begin(), appIds.end(), *app.bundleIdentifier) == appIds.end())
            appIds.push_back(*app.bundleIdentifier);
    std::vector<const LiveWindow*> windows;
    for (const QString& appId : appIds)
        for (const LiveWindow* window : desktop.windowsInShownOrder(appId))
            windows.push_back(window);
    for (const LiveWindow* live : windows) {
        const LiveWindow& window = *live;
        // The desktop the user is on, minimized windows included; other desktops are not
        // part of the layout in front of the user.
        if (!window.onCurrentDesktop) continue;
        const QRectF frame = frameOf(window);
        const int index = SpaceGeometry::screenIndexOfWindow(frame, sorted);
        if (scope == SpaceScreen::current && !captured.count(index)) continue;
        WindowSnapshot snapshot;
        snapshot.bundleIdentifier = window.appId;
        snapshot.appName = window.appName;
        snapshot.relativeFrame = SpaceGeometry::relativeFrame(index, frame, sorted);
        snapshot.screenIndex = index;
        snapshot.isMinimized = window.minimized;
        snapshot.isFront = live == front;
        space.windows.append(std::move(snapshot));
    }
    return space;
}

qint64 nextOrderIndex(const QList<SpaceTable>& spaces) {
    qint64 next = 0;
    for (const SpaceTable& space : spaces)
        next = std::max(next, space.orderIndex + 1);
    return next;
}

} // namespace vl
