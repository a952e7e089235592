#include "Browser/BrowserDragArea.h"

#include "Browser/BrowserHooks.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRegion>
#include <QScreen>

#include <algorithm>
#include <array>

namespace vl {

DraggableArea::DraggableArea(QWidget* parent) : QWidget(parent) {}

QPoint DraggableArea::movedTopLeft(QPoint start, QPointF press, QPointF pointer) {
    return start + (pointer - press).toPoint();
}

void DraggableArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The pointer stays this widget's until the release (the press's implicit grab), over the
    // page or outside the window alike.
    following_ = true;
    startTopLeft_ = window()->pos();
    pressPointer_ = event->globalPosition();
}

void DraggableArea::mouseMoveEvent(QMouseEvent* event) {
    if (!following_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint to = movedTopLeft(startTopLeft_, pressPointer_, event->globalPosition());
    if (to != window()->pos()) window()->move(to);
}

void DraggableArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) following_ = false;
}

namespace {

// The grip's three strokes in its own points, aligned to its bottom-right corner.
std::array<QLineF, 3> gripStrokes(QSizeF size) {
    const QPointF o(size.width() - 22.0, size.height() - 22.0);
    return {QLineF(o + QPointF(4, 16), o + QPointF(16, 4)), QLineF(o + QPointF(8, 16), o + QPointF(16, 8)),
            QLineF(o + QPointF(12, 16), o + QPointF(16, 12))};
}

// The strokes with the rim drawn around each, so that they read over any page.
constexpr qreal strokeWidth = 1.5;
constexpr qreal rimWidth = 4.5;

QPainterPath rimmedStrokes(QSizeF size) {
    QPainterPath lines;
    for (const QLineF& line : gripStrokes(size)) {
        lines.moveTo(line.p1());
        lines.lineTo(line.p2());
    }
    QPainterPathStroker stroker;
    stroker.setWidth(rimWidth);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(lines).simplified();
}

} // namespace

ResizeHandle::ResizeHandle(QWidget* parent) : QWidget(parent) {
    setFixedSize(20, 20);
    setCursor(Qt::SizeFDiagCursor);
    // The grip is a window of its own over the page's, which another process draws: nothing of
    // the page shows through it, so it is shaped to its rimmed strokes and the page shows
    // between them.
    setMask(QRegion(rimmedStrokes(size()).toFillPolygon().toPolygon()));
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
    painter.setRenderHint(QPainter::Antialiasing);
    // Opaque (a native window of its own shows no translucency): dark strokes on a light rim, or
    // light ones on a dark rim, after the window's text.
    const QColor text = currentBrowserTheme(this).panelTextColor;
    const QColor rim = text.lightnessF() < 0.5 ? QColor(250, 250, 250) : QColor(24, 24, 24);
    // A secondary tone: two thirds of the text's colour over the rim.
    const QColor stroke =
        QColor::fromRgbF((2 * text.redF() + rim.redF()) / 3, (2 * text.greenF() + rim.greenF()) / 3,
                         (2 * text.blueF() + rim.blueF()) / 3);
    painter.fillRect(rect(), rim);
    painter.setPen(QPen(stroke, strokeWidth, Qt::SolidLine, Qt::RoundCap));
    for (const QLineF& line : gripStrokes(size()))
        painter.drawLine(line);
}

void ResizeHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    following_ = true;
    startFrame_ = window()->geometry();
    startPointer_ = event->globalPosition();
}

void ResizeHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!following_ || !(event->buttons() & Qt::LeftButton)) return;
    QWidget* top = window();
    const QScreen* screen = QGuiApplication::screenAt(startFrame_.topLeft());
    if (!screen) screen = top->screen();
    const QRect workArea = screen ? screen->availableGeometry() : startFrame_;
    const QRect frame =
        resizedFrame(startFrame_, event->globalPosition() - startPointer_, top->minimumSize(), workArea);
    if (frame.size() != top->size()) top->resize(frame.size());
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) following_ = false;
}

} // namespace vl
