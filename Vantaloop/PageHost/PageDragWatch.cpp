#include "PageHost/PageDragWatch.h"

#include <QCoreApplication>
#include <QDrag>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

namespace vl::pagehost {

PageDragWatch::PageDragWatch(std::function<void()> ended) : ended_(std::move(ended)) {
    QCoreApplication::instance()->installEventFilter(this);
}

PageDragWatch::~PageDragWatch() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PageDragWatch::eventFilter(QObject*, QEvent* event) {
    // A drag starts with a button held: other children are not looked at.
    if (event->type() != QEvent::ChildAdded || QGuiApplication::mouseButtons() == Qt::NoButton) return false;
    // Still being made: what it is shows once its constructor has run.
    QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
    QTimer::singleShot(0, this, [this, child] {
        auto* drag = qobject_cast<QDrag*>(child.data());
        if (!drag) return;
        dragging_ = true;
        connect(drag, &QObject::destroyed, this, [this] {
            dragging_ = false;
            if (ended_) ended_();
        });
    });
    return false;
}

} // namespace vl::pagehost
