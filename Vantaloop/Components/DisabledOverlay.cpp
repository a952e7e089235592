/*
 * Veils its parent by painting over it and accepting press, release, double-click and wheel
 * events, so they do not travel on to the parent. It filters the parent's events to learn of a
 * resize, since a child widget does not grow with its parent by itself.
 */
#include "Components/DisabledOverlay.h"

#include "Components/KitStyle.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace vl {

DisabledOverlay::DisabledOverlay(qreal cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius) {
    setGeometry(parent->rect());
    parent->installEventFilter(this);
    // Siblings created later stack above the overlay, so it should be created last.
    raise();
}

bool DisabledOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void DisabledOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.6);
    kit::paintRoundedRect(painter, rect(), cornerRadius_, palette().color(QPalette::Window));
}

void DisabledOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void DisabledOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void DisabledOverlay::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void DisabledOverlay::wheelEvent(QWheelEvent* event) {
    event->accept();
}

} // namespace vl
