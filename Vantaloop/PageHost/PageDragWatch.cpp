#include "PageHost/PageDragWatch.h"

#include <QCoreApplication>
#include <QDrag>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>

#include <utility>

namespace vl::pagehost {

PageDragWatch::PageDragWatch(std::function<void()> ended) : ended_(std::move(ended)) {
    QCoreApplication::instance()->installEventFilter(this);
}

PageDragWatch::~PageDragWatch() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PageDragWatch::dragging() {
    // Asked from the event loop, so every child made so far is whole.
    lookAtNewChildren();
    return dragging_;
}

bool PageDragWatch::eventFilter(QObject*, QEvent* event) {
    // A drag starts with a button held: other children are not looked at.
    if (event->type() != QEvent::ChildAdded || QGuiApplication::mouseButtons() == Qt::NoButton) return false;
    // Still being made: what it is shows once its constructor has run.
    if (newChildren_.isEmpty()) QTimer::singleShot(0, this, [this] { lookAtNewChildren(); });
    newChildren_.append(static_cast<QChildEvent*>(event)->child());
    return false;
}

void PageDragWatch::lookAtNewChildren() {
    const QList<QPointer<QObject>> children = std::exchange(newChildren_, {});
    for (const QPointer<QObject>& child : children) {
        auto* drag = qobject_cast<QDrag*>(child.data());
        if (!drag) continue;
        dragging_ = true;
        connect(drag, &QObject::destroyed, this, [this] {
            dragging_ = false;
            if (ended_) ended_();
        });
    }
}

} // namespace vl::pagehost
