#include "App/Controller/FreedMemoryRelease.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>
#include <QWidget>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vl {

namespace {
constexpr int kQuietMs = 2000;
}

FreedMemoryRelease::FreedMemoryRelease() {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, [] {
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        QThreadPool::globalInstance()->start([] { ::malloc_trim(0); });
#endif
    });
    QCoreApplication::instance()->installEventFilter(this);
}

bool FreedMemoryRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        quiet_.start();
    return false;
}

} // namespace vl
