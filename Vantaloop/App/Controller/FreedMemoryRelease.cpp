#include "App/Controller/FreedMemoryRelease.h"

#include "Platform/Linux/FreedMemory.h"

#include <QApplication>
#include <QEvent>
#include <QPixmapCache>
#include <QThreadPool>
#include <QWidget>

#include <algorithm>

namespace vl {

namespace {

// Focus's overlays stay up while it is on, and let the pointer through: the app is at rest beneath
// them, as it is beneath a minimized window of ours. The tray icon is the toolkit's own top-level widget,
// shown for as long as the app runs.
bool anyWindowTakesInput() {
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* w) {
        return w->isVisible() && !w->isMinimized() && !(w->windowFlags() & Qt::WindowTransparentForInput) &&
               !w->inherits("QSystemTrayIconSys");
    });
}

} // namespace

FreedMemoryRelease::FreedMemoryRelease() {
    quiet_.setSingleShot(true);
    quiet_.setInterval(quietMs);
    connect(&quiet_, &QTimer::timeout, this, [this] { release(); });
    QCoreApplication::instance()->installEventFilter(this);
}

void FreedMemoryRelease::release() {
    if (!anyWindowTakesInput()) {
        // Lowering the limit drops the least recently used pictures at once; the limit then goes
        // back, so the cache fills again as windows show.
        const int limit = QPixmapCache::cacheLimit();
        if (limit > restingPictureCacheKB) {
            QPixmapCache::setCacheLimit(restingPictureCacheKB);
            QPixmapCache::setCacheLimit(limit);
        }
    }
    QThreadPool::globalInstance()->start(&returnFreedMemory);
    ++releases_;
}

bool FreedMemoryRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        quiet_.start();
    return false;
}

} // namespace vl
