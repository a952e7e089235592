/*
 * Collects the points of one stroke and keeps two forms of it: the point list, which paintEvent
 * draws antialiased, and a region that grows piece by piece for a window that has to be shaped.
 * begin() starts both over, and each addPoint() extends them by the line from the previous point.
 */
#include "Gestures/SwiftMouseOverlayView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>

namespace vl {

SwiftMouseOverlayView::SwiftMouseOverlayView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void SwiftMouseOverlayView::begin(QPointF start, const QColor& color, qreal opacity) {
    points_.clear();
    points_.push_back(start);
    color_ = color;
    color_.setAlphaF(float(std::clamp<qreal>(opacity, 0, 1)));
    // At opacity 0 the points are still recorded, but no region grows and nothing is painted.
    visible_ = opacity > 0;
    lastRepaint_ = {};
    // The dot where the stroke begins; a shape never starts empty (that would mean no shape).
    const int r = int(std::ceil(kLineWidth / 2));
    // With a line width of 4, r is 2: a dot 4 across, centred on the start.
    outline_ = QRegion(QRect(start.toPoint() - QPoint(r, r), QSize(2 * r, 2 * r)), QRegion::Ellipse);
    lastPiece_ = outline_;
    update();
}

QRect SwiftMouseOverlayView::pieceBounds(QPointF from, QPointF to) const {
    // Twice the half width that the line really covers, which leaves room for round caps and soft
    // edges. It also keeps a level or upright piece from having empty bounds.
    const qreal margin = kLineWidth;
    return QRectF(from, to).normalized().adjusted(-margin, -margin, margin, margin).toAlignedRect();
}

void SwiftMouseOverlayView::addPoint(QPointF point) {
    if (points_.empty()) {
        points_.push_back(point);
        return;
    }
    const QPointF from = points_.back();
    points_.push_back(point);
    if (!visible_) return;
    lastRepaint_ = pieceBounds(from, point);
    QPainterPath piece(from);
    piece.lineTo(point);
    QPainterPathStroker stroker;
    stroker.setWidth(kLineWidth);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    lastPiece_ = QRegion(stroker.createStroke(piece).toFillPolygon().toPolygon());
    outline_ += lastPiece_;
    update(lastRepaint_);
}

void SwiftMouseOverlayView::paintEvent(QPaintEvent* event) {
    // The window clears what lies outside the line (translucent) or shows none of it (shaped).
    if (!visible_ || points_.size() < 2) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    // Only the pieces inside the repainted area are drawn.
    const QRect area = event->rect();
    QPainterPath path;
    bool open = false;
    for (std::size_t i = 1; i < points_.size(); ++i) {
        // A skipped piece breaks the path, so the next one drawn must begin with its own moveTo;
        // otherwise a straight line would bridge the gap.
        if (!pieceBounds(points_[i - 1], points_[i]).intersects(area)) {
            open = false;
            continue;
        }
        if (!open) path.moveTo(points_[i - 1]);
        path.lineTo(points_[i]);
        open = true;
    }
    // One path in one call: drawn separately, translucent pieces would look darker where their
    // caps overlap.
    painter.drawPath(path);
}

} // namespace vl
