#include "Browser/BrowserDragArea.h"

#include "Browser/BrowserHooks.h"
#include "Components/KitStyle.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QWindow>

namespace vl {

DraggableArea::DraggableArea(QWidget* parent) : QWidget(parent) {}

void DraggableArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    QWidget* top = window();
    if (top->windowHandle() && top->windowHandle()->startSystemMove()) return;
    following_ = true;
    pressOffset_ = event->globalPosition() - QPointF(top->pos());
}

void DraggableArea::mouseMoveEvent(QMouseEvent* event) {
    if (following_) window()->move((event->globalPosition() - pressOffset_).toPoint());
}

void DraggableArea::mouseReleaseEvent(QMouseEvent*) {
    following_ = false;
}

ResizeHandle::ResizeHandle(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
    setCursor(Qt::SizeFDiagCursor);
    // The grip is a window of its own over the page's, which another process draws: nothing of
    // the page shows through it, so it is shaped to the corner its strokes take and the page
    // shows around them.
    setMask(QRegion(QPolygon({QPoint(13, 0), QPoint(20, 0), QPoint(20, 20), QPoint(0, 20), QPoint(0, 13)})));
}

QRectF ResizeHandle::resizedFrame(const QRectF& start, QPointF delta, QSizeF minimum) {
    return {start.topLeft(), QSizeF(std::max(start.width() + delta.x(), minimum.width()),
                                    std::max(start.height() + delta.y(), minimum.height()))};
}

void ResizeHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Opaque: a translucent fill would show neither the page nor the desktop, but black.
    QColor background = currentBrowserTheme(this).backgroundColor;
    background.setAlphaF(1.0f);
    painter.fillRect(rect(), background);
    painter.setPen(QPen(kit::secondary(this, 0.5), 1));
    // Three diagonal strokes in a 22-point drawing aligned to the bottom-right corner.
    const QPointF o(width() - 22.0, height() - 22.0);
    painter.drawLine(o + QPointF(4, 16), o + QPointF(16, 4));
    painter.drawLine(o + QPointF(8, 16), o + QPointF(16, 8));
    painter.drawLine(o + QPointF(12, 16), o + QPointF(16, 12));
}

void ResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    QWidget* top = window();
    if (top->windowHandle() && top->windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge)) return;
    following_ = true;
    startFrame_ = QRectF(top->geometry());
    startPointer_ = event->globalPosition();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!following_) return;
    QWidget* top = window();
    top->setGeometry(
        resizedFrame(startFrame_, event->globalPosition() - startPointer_, top->minimumSize()).toRect());
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent*) {
    following_ = false;
}

} // namespace vl
