/*
 * Takes one reading of the running applications and their windows, then answers queries from it
 * without asking the system again. Windows are joined to applications by process id, so the
 * applications are gathered and indexed before the window list is walked. The pointers that
 * queries return point into the stored window list, so they must not outlive it.
 */
#include "Space/LiveDesktop.h"

#include "Input/Windows/WindowFind.h"

#include <algorithm>
#include <map>

namespace vl {

LiveDesktop LiveDesktop::read(WindowSystem& system) {
    LiveDesktop desktop;
    const std::int32_t ownPid = system.ownPid();
    std::map<std::int32_t, const RunningApp*> byPid;
    for (auto& app : system.runningApplications())
        if (app.pid != ownPid && app.bundleIdentifier && !app.bundleIdentifier->isEmpty())
            desktop.apps_.push_back(std::move(app));
    // The map points into apps_, so it is filled only after the list has stopped growing: a later
    // push_back could move the elements and leave the pointers dangling.
    for (const auto& app : desktop.apps_)
        byPid[app.pid] = &app;
    const auto list = system.windowList(WindowSystem::ListScope::All);
    // A failed read still returns the applications, with readable_ left false to tell it from a
    // desktop without windows.
    if (!list) return desktop;
    desktop.readable_ = true;
    for (const WindowInfo& info : *list) {
        if (!info.pid || isSystemSurface(info.type) || info.bounds.isEmpty()) continue;
        // Unmapped on the desktop the user is on, yet not minimized: withdrawn or on its way.
        if (info.onCurrentDesktop && !info.onScreen && !info.minimized) continue;
        const auto app = byPid.find(*info.pid);
        // This program's own windows drop out here, since its pid was never put in the map.
        if (app == byPid.end()) continue;
        const QString& appId = *app->second->bundleIdentifier;
        if (!info.minimized && WindowFind::isFileManager(appId) && info.bounds.topLeft() == QPointF(0, 0))
            continue;
        desktop.windows_.push_back({info.number, *info.pid, appId,
                                    app->second->localizedName.value_or(QString()), info.name, info.bounds,
                                    info.minimized, info.onCurrentDesktop, info.clientOrder});
    }
    return desktop;
}

std::vector<const LiveWindow*> LiveDesktop::windowsOf(const QString& appId) const {
    std::vector<const LiveWindow*> result;
    for (const auto& window : windows_)
        if (window.appId == appId) result.push_back(&window);
    return result;
}

std::vector<const LiveWindow*> inShownOrder(const std::vector<LiveWindow>& windows, const QString& appId) {
    std::vector<const LiveWindow*> result;
    for (const auto& window : windows)
        if (window.appId == appId) result.push_back(&window);
    // -1 (unknown) compares as the largest order.
    std::stable_sort(result.begin(), result.end(), [](const LiveWindow* a, const LiveWindow* b) {
        // Orders 7, -1, 3 come out as 3, 7, -1, because the cast turns -1 into 2^64 - 1.
        return std::uint64_t(a->clientOrder) < std::uint64_t(b->clientOrder);
    });
    return result;
}

std::vector<const LiveWindow*> LiveDesktop::windowsInShownOrder(const QString& appId) const {
    return inShownOrder(windows_, appId);
}

bool LiveDesktop::isRunning(const QString& appId) const {
    for (const auto& app : apps_)
        if (app.bundleIdentifier == appId) return true;
    return false;
}

bool LiveDesktop::ownsPid(const QString& appId, std::int32_t pid) const {
    for (const auto& app : apps_)
        if (app.pid == pid) return app.bundleIdentifier == appId;
    return false;
}

} // namespace vl
