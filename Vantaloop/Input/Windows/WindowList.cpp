/*
 * Supplies the on-screen window list through a short-lived cache, the running applications other
 * than this program, and one application's windows split into normal and minimized. The frame
 * lookup takes two steps: windowFramesByPid groups a list by process, then windowNumberForFrame
 * searches one process's group. The cache is the only shared state here, and its mutex guards both
 * the list and its time.
 */
#include "Input/Windows/WindowList.h"

#include "Base/Clock.h"
#include "BuildInfo.h"
#include "Input/Windows/WindowFind.h"

#include <mutex>

namespace vl::WindowList {

namespace {
struct Cache {
    std::mutex mutex;
    std::optional<std::vector<WindowInfo>> list;
    double time = 0;
};
Cache& cache() {
    static Cache c;
    return c;
}
constexpr double cacheLifetime = 0.1;
} // namespace

std::vector<WindowInfo> onScreenWindowInfo() {
    auto& c = cache();
    const double now = Clock::shared().now();
    {
        std::lock_guard lock(c.mutex);
        // With a list stored at 10.00, a call at 10.05 gets a copy of it and one at 10.12 reads
        // again.
        if (c.list && now - c.time < cacheLifetime) return *c.list;
    }
    // Read without holding the mutex, so a slow read does not block other callers; two of them may
    // then read at the same time and the later store stays.
    auto list = WindowSystem::shared()->windowList(WindowSystem::ListScope::OnScreen);
    if (!list) return {};
    std::lock_guard lock(c.mutex);
    c.list = *list;
    // This is the time from before the read, so the list's age includes however long the read
    // took.
    c.time = now;
    return std::move(*list);
}

std::vector<RunningApp> regularApplications() {
    auto system = WindowSystem::shared();
    const QString ownId = QStringLiteral(VL_BUILD_BUNDLE_ID);
    std::vector<RunningApp> apps;
    for (auto& app : system->runningApplications()) {
        if (app.pid == system->ownPid()) continue;
        if (app.bundleIdentifier && !ownId.isEmpty() && *app.bundleIdentifier == ownId) continue;
        apps.push_back(std::move(app));
    }
    return apps;
}

FramesByPid windowFramesByPid(const std::vector<WindowInfo>& list) {
    FramesByPid frames;
    for (const auto& info : list)
        if (info.pid && info.number != 0) frames[*info.pid].push_back({info.number, info.bounds});
    return frames;
}

std::uint32_t windowNumberForFrame(const RunningApp& app, const FramesByPid& frames, const QRectF& frame) {
    const auto entries = frames.find(app.pid);
    if (entries == frames.end()) return 0;
    // Entries keep the order of the list they came from, so when several frames are near enough,
    // the first listed wins.
    for (const auto& entry : entries->second)
        if (nearRect(entry.frame, frame, 10)) return entry.number;
    // Another window of the same application would be the wrong window.
    return 0;
}

AppWindows appWindows(const RunningApp& app, const FramesByPid& frames) {
    Q_UNUSED(frames);
    AppWindows result;
    auto system = WindowSystem::shared();
    const auto elements = system->applicationWindows(app.pid);
    if (!elements) return result;
    for (const WindowNumber element : *elements) {
        const auto info = system->window(element);
        // A window may close between the listing and this lookup, in which case it is skipped.
        if (!info || isSystemSurface(info->type) || info->bounds.isEmpty()) continue;
        WindowData data;
        data.pid = app.pid;
        // The element is the window itself here, so its number needs no frame matching.
        data.wid = element;
        data.app = app.localizedName.value_or(QString());
        data.bounds = info->bounds;
        data.element = element;
        // Minimized is tested first, so a minimized file manager window at (0, 0) is still listed.
        if (info->minimized) {
            result.minimized.push_back(std::move(data));
        } else if (WindowFind::isFileManager(app.bundleIdentifier) &&
                   data.bounds.topLeft() == QPointF(0, 0)) {
            continue;
        } else {
            result.normal.push_back(std::move(data));
        }
    }
    return result;
}

} // namespace vl::WindowList
