#pragma once

#include <QColor>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <vector>

namespace vl {

// Draws one stroke as a round-capped line in the accent colour. Points arrive one at a time in
// the view's coordinates; each new point repaints only the bounds of the new piece of line.
class SwiftMouseOverlayView final : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kLineWidth = 4;

    explicit SwiftMouseOverlayView(QWidget* parent = nullptr);

    // A new stroke: drops the old one; `opacity` (0 to 1) holds for the whole stroke, 0 draws nothing.
    void begin(QPointF start, const QColor& color, qreal opacity);
    void addPoint(QPointF point);

    const std::vector<QPointF>& points() const { return points_; }
    // The area the last point asked to repaint (empty before the second point).
    QRect lastRepaint() const { return lastRepaint_; }
    // The outline of the line drawn so far: the shape of a window that cannot be translucent.
    const QRegion& outline() const { return outline_; }
    // The outline's last addition: the start dot, then the piece the last point drew.
    const QRegion& lastPiece() const { return lastPiece_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect pieceBounds(QPointF from, QPointF to) const;

    std::vector<QPointF> points_;
    QColor color_;
    bool visible_ = false;
    QRect lastRepaint_;
    QRegion outline_;
    QRegion lastPiece_;
};

} // namespace vl
