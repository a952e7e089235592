/*
 * Turns windows into the entries the switcher lists. otherWindows() runs discovered windows
 * through entriesFor(), which drops those of this process, gives out unique numbers and asks
 * iconFor() for pictures; appendOwnWindows() then adds Qt windows of this process to that same
 * list and checks against the numbers already in it. Icons go through a mutex-guarded cache, so
 * entries can be built on any thread, while the part that touches widgets and the browser test
 * belongs to the main thread.
 */
#include "Switcher/SwitcherWindowUtil.h"

#include "Base/AppIdentity.h"
#include "Input/Windows/WindowFind.h"
#include "Services/ImageHelpers.h"

#include <QApplication>
#include <QHash>
#include <QWidget>

#include <mutex>
#include <set>

namespace vl::SwitcherWindowUtil {

namespace {
constexpr int iconSide = 64;

// The mutex guards both other members. `byApp` receives no null images, so a hit is a usable
// picture.
struct IconCache {
    std::mutex mutex;
    AppIconLookup lookup;
    QHash<QString, QImage> byApp;
};

IconCache& cache() {
    static IconCache c;
    return c;
}

std::function<bool(WindowNumber)>& browserWindowTest() {
    static std::function<bool(WindowNumber)> test; // main thread only
    return test;
}

// Drawn on first need and kept: the program's own picture does not change while it runs, and
// drawing it took a good part of an opening's time.
const QImage& ownIcon() {
    static const QImage icon = appIconImage().pixmap(iconSide, iconSide).toImage();
    return icon;
}

// The source rows lie back to back, so row y starts at value y * width: with a width of 64, row 2
// starts at value 128. Going through scanLine() leaves the image's own row stride to Qt.
QImage fromPixels(const IconPixels& pixels) {
    QImage image(pixels.width, pixels.height, QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height; ++y)
        std::copy_n(pixels.argb.data() + std::size_t(y) * pixels.width, pixels.width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(y)));
    return image;
}
} // namespace

void setBrowserWindowTest(std::function<bool(WindowNumber)> isBrowserWindow) {
    browserWindowTest() = std::move(isBrowserWindow);
}

// Images found through the previous lookup are dropped with it, or they would hide what the new
// one returns.
void setAppIconLookup(AppIconLookup lookup) {
    auto& c = cache();
    std::lock_guard lock(c.mutex);
    c.lookup = std::move(lookup);
    c.byApp.clear();
}

// Cache first, then the lookup by bundle identifier, then the window system's icon for this
// window.
QImage iconFor(const WindowData& window) {
    auto& c = cache();
    // Windows without a bundle identifier share a cache entry under their application's name.
    const QString app = window.bundleIdentifier.value_or(window.app);
    {
        std::lock_guard lock(c.mutex);
        auto found = c.byApp.find(app);
        if (found != c.byApp.end()) return *found;
    }
    QImage icon;
    // The lookup is copied out and called without the lock, since it may wait and would hold up
    // other threads. Two threads may therefore look up the same application at once; the later
    // insert replaces the earlier.
    AppIconLookup lookup;
    {
        std::lock_guard lock(c.mutex);
        lookup = c.lookup;
    }
    if (lookup && window.bundleIdentifier) icon = lookup(*window.bundleIdentifier, iconSide);
    if (icon.isNull())
        if (auto system = WindowSystem::shared(); system && window.wid != 0)
            if (auto pixels = system->windowIcon(window.wid, iconSide)) icon = fromPixels(*pixels);
    // No icon yet is not remembered: the application may be installed, or set its window's
    // icon, before the next opening.
    if (icon.isNull()) return icon;
    std::lock_guard lock(c.mutex);
    c.byApp.insert(app, icon);
    return icon;
}

std::vector<SwitcherWindowInfo> entriesFor(const std::vector<WindowData>& windows, std::int32_t ownPid,
                                           const std::function<QImage(const WindowData&)>& iconOf) {
    std::vector<SwitcherWindowInfo> list;
    std::set<std::uint32_t> used;
    std::uint32_t substitute = firstSubstituteId;
    for (const WindowData& window : windows) {
        // Skipped before a number or an icon is spent on it; appendOwnWindows() handles these
        // windows.
        if (window.pid == ownPid) continue;
        std::uint32_t id = window.wid;
        // A window keeps its number unless that is 0 or taken. Windows numbered 7, 0, 7 come out
        // as 7, 3000000000, 3000000001.
        if (id == 0 || used.count(id)) id = substitute++;
        used.insert(id);
        SwitcherWindowInfo info;
        info.id = id;
        info.ownerName = window.app;
        info.name = window.title.value_or(QString());
        info.ownerPID = window.pid;
        info.frame = window.bounds;
        info.icon = iconOf ? iconOf(window) : QImage();
        info.isMinimized = window.isMinimized;
        info.element = window.element;
        info.isTimeout = window.isTimeout;
        list.push_back(std::move(info));
    }
    return list;
}

std::vector<SwitcherWindowInfo> otherWindows(bool sortByWindowOrder) {
    const auto system = WindowSystem::shared();
    const std::int32_t ownPid = system ? system->ownPid() : std::int32_t(QCoreApplication::applicationPid());
    return entriesFor(WindowFind::allWindows(true, sortByWindowOrder, 0.1), ownPid, &iconFor);
}

void appendOwnWindows(std::vector<SwitcherWindowInfo>& list) {
    // Starts from the numbers already listed, so an appended window cannot repeat one.
    std::set<std::uint32_t> used;
    for (const auto& entry : list)
        used.insert(entry.id);
    const auto& isBrowserWindow = browserWindowTest();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A minimized window stays listed even when Qt does not count it as visible.
        if (!widget->isVisible() && !widget->isMinimized()) continue;
        if (widget->windowOpacity() <= 0) continue;
        // Asked only of windows that have a native window already; none is made here.
        const bool isBrowser = isBrowserWindow && widget->internalWinId() &&
                               isBrowserWindow(WindowNumber(widget->internalWinId()));
        // Titled windows and the (frameless) browser windows: other borderless ones are the
        // launcher, the panel and the overlays.
        const Qt::WindowType type = widget->windowType();
        const bool titled =
            (type == Qt::Window || type == Qt::Dialog) && !(widget->windowFlags() & Qt::FramelessWindowHint);
        if (!titled && !isBrowser) continue;
        // winId() creates a native window where there is none, so it is called after the filters,
        // and widgets that are passed over do not get one.
        const auto id = std::uint32_t(widget->winId());
        if (id == 0 || used.count(id)) continue;
        used.insert(id);
        SwitcherWindowInfo info;
        info.id = id;
        info.ownerName = AppIdentity::appName();
        info.name = widget->windowTitle();
        info.ownerPID = std::int32_t(QCoreApplication::applicationPid());
        info.frame = widget->frameGeometry();
        info.icon = ownIcon();
        info.isMinimized = widget->isMinimized();
        list.push_back(std::move(info));
    }
}

} // namespace vl::SwitcherWindowUtil
