/*
 * Keeps child widgets at the holder's full size, refitting them on child and resize events, and
 * passes window changes and Tab moves to callbacks its owner sets.
 */
#include "PageHost/PageHolder.h"

#include <QEvent>

namespace vl::pagehost {

PageHolder::PageHolder() {
    setAttribute(Qt::WA_NativeWindow);
    setWindowFlag(Qt::FramelessWindowHint);
}

bool PageHolder::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WinIdChange:
        // The id also changes when the native window is destroyed, leaving none; internalWinId
        // reads it without creating a window, as winId would.
        if (reporting_ && internalWinId() && onWindowChanged) onWindowChanged();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        fitView();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PageHolder::focusNextPrevChild(bool next) {
    if (!onTabOut) return QWidget::focusNextPrevChild(next);
    onTabOut(next);
    return true;
}

void PageHolder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitView();
}

void PageHolder::fitView() {
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow()) widget->setGeometry(rect());
    }
}

} // namespace vl::pagehost
