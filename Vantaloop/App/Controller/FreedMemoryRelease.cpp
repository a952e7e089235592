#include "App/Controller/FreedMemoryRelease.h"

#include "Platform/Linux/FreedMemory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThreadPool>
#include <QWidget>

namespace vl {

namespace {
constexpr int kQuietMs = 2000;
}

FreedMemoryRelease::FreedMemoryRelease() {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this,
            [] { QThreadPool::globalInstance()->start(&returnFreedMemory); });
    QCoreApplication::instance()->installEventFilter(this);
}

bool FreedMemoryRelease::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        quiet_.start();
    return false;
}

} // namespace vl
