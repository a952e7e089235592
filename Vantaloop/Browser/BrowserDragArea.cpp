#include "Browser/BrowserDragArea.h"

#include "Components/QtScreenPixels.h"
#include "Platform/WindowSystem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

// Where a press happened, in the desktop's pixels: its place in its window, which stands still
// while the button goes down (never Qt's global points, which can be read two ways where two
// scaled monitors meet, nor where the pointer is by the time the press is handled).
QPointF pressPixels(const QWidget* widget, const QMouseEvent* event) {
    const QWidget* top = widget->window();
    return pixelsOfWindow(top).topLeft() + widget->mapTo(top, event->position()) * top->devicePixelRatioF();
}

// Where the pointer is now, in pixels, from the window system where there is one: the window
// moves or grows under it meanwhile, so its place in the window says less.
QPointF pointerPixelsNow(const QWidget* widget, const QMouseEvent* event) {
    if (const auto system = WindowSystem::shared()) return system->pointerLocation();
    return pressPixels(widget, event);
}

// The pointer's travel since the press in pixels, whole points of the window's scale.
QPointF wholePointTravel(QPointF origin, QPointF press, QPointF pointer, qreal scale) {
    return QPointF(DraggableArea::travelInPoints(origin, press, pointer, scale)) * scale;
}

} // namespace

DraggableArea::DraggableArea(QWidget* parent) : QWidget(parent) {}

QPoint DraggableArea::movedTopLeft(QPoint start, QPointF press, QPointF pointer) {
    return start + (pointer - press).toPoint();
}

QPoint DraggableArea::travelInPoints(QPointF origin, QPointF press, QPointF pointer, qreal scale) {
    const auto point = [&](double pixels, double from) {
        return int(std::floor((pixels - from) / scale + 0.5));
    };
    return {point(pointer.x(), origin.x()) - point(press.x(), origin.x()),
            point(pointer.y(), origin.y()) - point(press.y(), origin.y())};
}

void DraggableArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The pointer stays this widget's until the release (the press's implicit grab), over the
    // page or outside the window alike.
    following_ = true;
    // The travel is measured in pixels: points jump where two scaled monitors meet.
    startTopLeft_ = pixelsOfWindow(window()).topLeft().toPoint();
    pressPointer_ = pressPixels(this, event);
    pressScale_ = window()->devicePixelRatioF();
}

void DraggableArea::mouseMoveEvent(QMouseEvent* event) {
    if (!following_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint pixels = movedTopLeft(
        startTopLeft_, {},
        wholePointTravel(startTopLeft_, pressPointer_, pointerPixelsNow(this, event), pressScale_));
    const QPoint to = pointOfPixels(pixels).toPoint();
    if (to != window()->pos()) window()->move(to);
}

void DraggableArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) following_ = false;
}

namespace {

// The grip's three ridges, in its own points: each a light diagonal of points (x + y = sum) and a
// dark one below it, the page showing between the ridges. One of the two reads over any page.
constexpr int ridgeSums[] = {15, 19, 23};
constexpr int ridgeFrom = 2, ridgeTo = 16; // the points' x and y stay within these
const QColor ridgeLight(246, 246, 246);
const QColor ridgeDark(104, 104, 104);

template <class Each> void forEachRidgePoint(Each each) {
    for (const int sum : ridgeSums)
        for (const int shade : {0, 1})
            for (int x = ridgeFrom; x <= ridgeTo; ++x) {
                const int y = sum + shade - x;
                if (y >= ridgeFrom && y <= ridgeTo) each(QPoint(x, y), shade == 0 ? ridgeLight : ridgeDark);
            }
}

} // namespace

ResizeHandle::ResizeHandle(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
    setCursor(Qt::SizeFDiagCursor);
    // The grip is a window of its own over the page's, which another process draws: nothing of
    // the page shows through it, so it is shaped to its ridges and the page shows around them.
    QRegion ridges;
    forEachRidgePoint([&ridges](QPoint point, const QColor&) { ridges += QRect(point, QSize(1, 1)); });
    setMask(ridges);
}

QRect ResizeHandle::resizedFrame(const QRect& start, QPointF delta, QSize minimum, const QRect& workArea) {
    const QPoint travel = delta.toPoint();
    const int widest = std::max(minimum.width(), workArea.right() + 1 - start.left());
    const int tallest = std::max(minimum.height(), workArea.bottom() + 1 - start.top());
    return {start.topLeft(), QSize(std::clamp(start.width() + travel.x(), minimum.width(), widest),
                                   std::clamp(start.height() + travel.y(), minimum.height(), tallest))};
}

void ResizeHandle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    forEachRidgePoint([&painter](QPoint point, const QColor& colour) {
        painter.fillRect(QRect(point, QSize(1, 1)), colour);
    });
}

void ResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    following_ = true;
    // In pixels, as the window's move: the window keeps its scale while it is resized.
    startFrame_ = pixelsOfWindow(window()).toRect();
    startPointer_ = pressPixels(this, event);
    pressScale_ = window()->devicePixelRatioF();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!following_ || !(event->buttons() & Qt::LeftButton)) return;
    QWidget* top = window();
    const qreal scale = top->devicePixelRatioF();
    const QPointF travel =
        wholePointTravel(startFrame_.topLeft(), startPointer_, pointerPixelsNow(this, event), pressScale_);
    const QRect frame = resizedFrame(startFrame_, travel, (QSizeF(top->minimumSize()) * scale).toSize(),
                                     workAreaPixels(startFrame_.topLeft()));
    const QSize size = (QSizeF(frame.size()) / scale).toSize();
    if (size != top->size()) top->resize(size);
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) following_ = false;
}

} // namespace vl
