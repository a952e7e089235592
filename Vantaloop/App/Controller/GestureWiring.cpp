#include "App/Controller/GestureWiring.h"

#include "Focus/FocusMonitor.h"
#include "Gestures/GestureHooks.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Launcher.h"
#include "Launcher/Window/LauncherWin.h"
#include "Platform/ScreenPoints.h"
#include "Slide/Slide.h"
#include "Slide/SlideMonitor.h"
#include "Space/Space.h"
#include "Store/DatabaseManager.h"
#include "Switcher/Switcher.h"
#include "Switcher/SwitcherManager.h"
#include "Switcher/SwitcherWin.h"

#include <QFileInfo>

namespace vl {

void wireGestureHooks() {
    auto& hooks = gestureHooks();
    // The launcher's model (with its icons) while the launcher has loaded it; otherwise the
    // stored links stand in for it, so link gestures work with the launcher off as well.
    hooks.links = [] {
        std::vector<GestureLink> links;
        for (const LinkData& data : DataManager::shared().linkData()) {
            GestureLink link;
            link.id = data.id;
            link.path = data.path;
            link.panelId = data.panelId;
            link.orderIndex = data.orderIndex;
            link.name = data.name;
            link.title = data.title;
            link.icon = data.icon;
            link.linkType = data.linkType;
            links.push_back(std::move(link));
        }
        if (!links.empty()) return links;
        for (const LinkTable& row : DatabaseManager::shared().links()) {
            GestureLink link;
            link.id = row.id;
            link.path = row.path;
            link.panelId = row.panelId;
            link.orderIndex = row.orderIndex;
            link.name = QFileInfo(row.path).completeBaseName();
            if (link.name.isEmpty()) link.name = row.path;
            link.title = row.title;
            link.linkType = row.linkType;
            links.push_back(std::move(link));
        }
        return links;
    };

    // A link gesture opens the link the way the launcher does.
    hooks.openLink = [](const QString& path) { DataManager::shared().openLink(path); };

    hooks.isLauncherEnabled = [] { return isLauncherEnabled(); };
    hooks.isLauncherShowingSearch = [] {
        return LauncherWin::shared().isShown() && LauncherWin::shared().mode() == LauncherMode::search;
    };
    hooks.hideLauncher = [] { LauncherWin::shared().hide(true); };
    hooks.toggleLauncher = [] { LauncherWin::shared().toggle(LauncherMode::launcher, false); };
    hooks.toggleSpaceView = [] { LauncherWin::shared().toggle(LauncherMode::space, false); };
    hooks.isSpaceEnabled = [] { return Space::isEnabled(); };
    hooks.isSlideEnabled = [] { return Slide::isEnabled(); };
    hooks.isSwitcherEnabled = [] { return Switcher::isEnabled(); };

    hooks.slidWindows = [] { return SlideMonitor::shared().hiddenWindows(); };
    hooks.slideWindow = [](const WindowData& window) { SlideMonitor::shared().slideWindow(window); };
    hooks.unslideWindow = [](const std::shared_ptr<HiddenWindow>& hidden) {
        SlideMonitor::shared().unslideWindow(hidden->windowData, false);
    };

    hooks.isSwitcherShown = [] { return SwitcherManager::shared().isShown(); };
    hooks.isSwitcherLoading = [] { return SwitcherManager::shared().isLoading(); };
    hooks.hideSwitcher = [] { SwitcherManager::shared().hide(); };
    hooks.openSwitcherForSelection = [] {
        SwitcherWin::shared(); // the panel the model shows
        SwitcherManager::Opening pick;
        pick.isSelectMode = true; // picked from with the mouse; modifier changes leave it open
        SwitcherManager::shared().open(pick);
    };

    // The mouse gestures drive the switcher with the right button held (switch mode) and open
    // it for picking at the end of a stroke (select mode).
    hooks.openSwitcherForStroke = [](const std::optional<QString>& direction, const QPointF& anchor) {
        SwitcherWin::shared();
        SwitcherManager::Opening stroke;
        stroke.isSelectMode = !direction && Switcher::isSelectMode();
        stroke.direction = direction;
        stroke.mouseMode = true;
        stroke.point = toPoints(anchor);
        SwitcherManager::shared().open(stroke);
    };
    // The stroke's points are in the desktop's pixels; the switcher is placed in Qt's points.
    hooks.hoverSwitcherItem = [](const QPointF& point) {
        SwitcherManager::shared().hoverItem(toPoints(point));
    };
    hooks.finishSwitcher = [](const QPointF& point) { SwitcherManager::shared().finish(toPoints(point)); };

    // Focus leaves slid windows alone.
    FocusMonitor::shared().setSlidWindowsProvider([] {
        std::vector<SlidWindow> slid;
        for (const auto& hidden : SlideMonitor::shared().hiddenWindows())
            slid.push_back(
                {hidden->windowData.pid, hidden->windowData.wid, hidden->currentBounds, hidden->hideBounds});
        return slid;
    });
}

} // namespace vl
