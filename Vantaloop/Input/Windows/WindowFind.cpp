/*
 * Turns the window system's raw list into WindowData records, for the window at a point or for all
 * applications, and answers questions about single windows. Both listings pass their candidates
 * through isExcludedWindow, so a rule added there affects hit-testing and enumeration alike.
 * Nothing is cached between calls: each reads the window system afresh, and a failed list read
 * gives an empty result.
 */
#include "Input/Windows/WindowFind.h"

#include "Base/OwnWindowRegistry.h"
#include "BuildInfo.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

namespace vl::WindowFind {

namespace {

// Desktop-file ids (and window classes) of the common file managers.
const QStringList& fileManagerIds() {
    static const QStringList ids = {"org.gnome.nautilus",
                                    "nautilus",
                                    "thunar",
                                    "org.xfce.thunar",
                                    "pcmanfm",
                                    "pcmanfm-qt",
                                    "nemo",
                                    "caja",
                                    "org.kde.dolphin",
                                    "dolphin",
                                    "spacefm"};
    return ids;
}

bool isOwnApplication(std::int32_t pid, const RunningApp& app, std::int32_t ownPid) {
    // The process itself is recognised by pid; another process carrying the same build id counts
    // as ours too. With an empty build id only the pid decides.
    if (pid == ownPid) return true;
    static const QString ownId = QStringLiteral(VL_BUILD_BUNDLE_ID).toLower();
    return app.bundleIdentifier && !ownId.isEmpty() && app.bundleIdentifier->toLower() == ownId;
}

std::optional<WindowData> recordAt(WindowSystem& system, const WindowInfo& info, const QPointF& point) {
    // Windows of this process named with this prefix are passed over, so the search goes on to
    // whatever lies beneath them.
    if (info.pid && *info.pid == system.ownPid() && info.name &&
        info.name->startsWith(QLatin1String("Item-")))
        return std::nullopt;
    if (isExcludedWindow(info.pid, info.number, info.ownerName, info.name, info.alpha, false, info.type))
        return std::nullopt;
    if (!containsPoint(info.bounds, point)) return std::nullopt;
    WindowData data;
    data.pid = info.pid.value_or(0);
    data.wid = info.number;
    data.app = info.ownerName;
    // An application that can no longer be looked up leaves the identifier unset, but the window
    // is still reported.
    if (info.pid)
        if (auto app = system.application(*info.pid)) data.bundleIdentifier = app->bundleIdentifier;
    data.bounds = info.bounds;
    return data;
}

} // namespace

bool isFileManager(const std::optional<QString>& bundleIdentifier) {
    if (!bundleIdentifier) return false;
    QString id = bundleIdentifier->toLower();
    // Reduces both forms of id to the bare name in the list: "wmclass:Thunar" becomes "thunar" and
    // "org.kde.dolphin.desktop" becomes "org.kde.dolphin". The prefix and the suffix are each 8
    // characters long.
    if (id.startsWith(QLatin1String("wmclass:"))) id = id.mid(8);
    if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
    return fileManagerIds().contains(id);
}

bool isExcludedWindow(std::optional<std::int32_t> pid, std::optional<std::uint32_t> number,
                      const QString& ownerName, const std::optional<QString>& title, double alpha,
                      bool excludeFinder, WindowType type) {
    Q_UNUSED(ownerName);
    Q_UNUSED(title);
    if (isSystemSurface(type)) return true;
    if (alpha == 0.0) return true;
    // With no process, or none that can be looked up, ownership cannot be judged, so the window is
    // kept.
    if (!pid) return false;
    auto system = WindowSystem::shared();
    const auto app = system->application(*pid);
    if (!app) return false;
    if (excludeFinder && isFileManager(app->bundleIdentifier)) return true;
    // Our own windows answer from the registry, which never waits for the main thread.
    // The number identifies the window exactly here, so titles need not be compared.
    return number && isOwnApplication(*pid, *app, system->ownPid()) && OwnWindowRegistry::contains(*number);
}

std::optional<WindowData> windowUnderMouse() {
    return windowAt(WindowSystem::shared()->pointerLocation());
}

std::optional<WindowData> windowAt(const QPointF& point) {
    auto system = WindowSystem::shared();
    const auto list = system->windowList(WindowSystem::ListScope::OnScreen);
    if (!list) return std::nullopt;
    // The first window that qualifies wins, so the result is the topmost one only because the list
    // runs front to back.
    for (const auto& info : *list)
        if (auto data = recordAt(*system, info, point)) return data;
    return std::nullopt;
}

std::optional<QRectF> currentBounds(const WindowData& window) {
    if (window.wid == 0) return std::nullopt;
    const auto info = WindowSystem::shared()->window(window.wid);
    // The pid check keeps a reused number from passing off another process's window as this one.
    if (!info || !info->pid || *info->pid != window.pid || !info->onScreen) return std::nullopt;
    return info->bounds;
}

std::vector<WindowData> allWindows(bool includeMinimized, bool sortByWindowOrder,
                                   std::optional<double> timeoutSeconds) {
    Q_UNUSED(timeoutSeconds);
    auto system = WindowSystem::shared();
    const auto list = system->windowList(WindowSystem::ListScope::All);
    if (!list) return {};

    std::unordered_map<WindowNumber, int> onScreenIndex;
    std::unordered_map<std::int32_t, std::vector<const WindowInfo*>> byPid;
    int position = 0;
    for (const auto& info : *list) {
        // Positions serve as sort keys, so only their order matters. A repeated number keeps its
        // first position but still uses one up: 7, 9, 7 gives 7 position 0 and 9 position 1, and
        // the next window gets 3.
        if (info.onScreen && info.number != 0) onScreenIndex.emplace(info.number, position++);
        // These pointers refer into the list above, which must stay alive and unchanged until the
        // records are built.
        if (info.pid) byPid[*info.pid].push_back(&info);
    }

    std::vector<WindowData> result;
    for (const auto& app : system->runningApplications()) {
        if (app.policy == RunningApp::Policy::Prohibited) continue;
        const auto entries = byPid.find(app.pid);
        if (entries == byPid.end()) continue;
        const QString appName = app.localizedName.value_or(QString());
        for (const WindowInfo* info : entries->second) {
            if (isSystemSurface(info->type)) continue;
            if (info->minimized && !includeMinimized) continue;
            if (info->bounds.width() < 5 || info->bounds.height() < 5) continue;
            // A window that is neither minimized nor on screen, such as one on another desktop, is
            // left out. Minimized ones are exempt because they have no on-screen position.
            if (!info->minimized && (info->number == 0 || !onScreenIndex.count(info->number))) continue;
            // A minimized window is passed as opaque, so a reported alpha of 0 does not exclude
            // it.
            if (isExcludedWindow(app.pid, info->number, appName, info->name,
                                 info->minimized ? 1.0 : info->alpha, false, info->type))
                continue;
            WindowData data;
            data.pid = app.pid;
            data.wid = info->number;
            data.app = appName;
            data.bundleIdentifier = app.bundleIdentifier;
            data.bounds = info->bounds;
            data.element = info->number;
            data.layer = info->layer;
            data.title = info->name;
            data.isMinimized = info->minimized;
            result.push_back(std::move(data));
        }
    }

    if (sortByWindowOrder) {
        const auto key = [&](const WindowData& d) {
            auto found = onScreenIndex.find(d.wid);
            // Windows without an on-screen position all get the largest key and go last; the
            // stable sort below then keeps them in the order they were found.
            return found == onScreenIndex.end() ? std::numeric_limits<int>::max() : found->second;
        };
        std::stable_sort(result.begin(), result.end(),
                         [&](const WindowData& a, const WindowData& b) { return key(a) < key(b); });
    }
    return result;
}

bool axWindowMatchesFrame(WindowNumber element, const QRectF& frame) {
    auto system = WindowSystem::shared();
    const auto info = system->window(element);
    if (!info || info->bounds.isEmpty()) return false;
    // 8 points on a 1x screen, 4 on 2x, at least 3; frames are in pixels, hence the scale.
    double tolerance = 8.0;
    if (const auto main = mainScreen(system->screens())) {
        const double scale = std::max(1.0, main->scale);
        // In pixels this comes to 8 at scales 1 and 2. At scale 4 the lower limit of 3 replaces 8
        // / 4 = 2, which gives 12. nearRect is strict, so an offset of exactly that many pixels
        // does not match.
        tolerance = std::max(3.0, 8.0 / scale) * scale;
    }
    return nearRect(info->bounds, frame, tolerance);
}

} // namespace vl::WindowFind
