/*
 * Paints a grid of round dots, working out on each paint only those for the area being redrawn.
 * setGrid stores the settings and schedules a repaint; paintEvent then gets the positions from
 * dotCentres and draws a circle around each.
 */
#include "Components/DotGridView.h"

#include "Components/KitStyle.h"

#include <QPaintEvent>
#include <QPainter>

#include <cmath>

namespace vl {

DotGridView::DotGridView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DotGridView::setGrid(qreal spacing, qreal dotSize, const QColor& color, qreal opacity) {
    spacing_ = spacing;
    dotSize_ = dotSize;
    color_ = color;
    opacity_ = opacity;
    update();
}

QColor DotGridView::dotColor() const {
    return color_.isValid() ? color_ : kit::secondary(this);
}

std::vector<QPointF> DotGridView::dotCentres(const QRectF& area, qreal spacing) {
    std::vector<QPointF> centres;
    // The negated comparison refuses NaN as well as 0 and negative spacings.
    if (!(spacing > 0) || !std::isfinite(spacing) || area.isEmpty()) return centres;
    const auto whole = qreal(int(spacing));
    // The range is widened outwards to the grid: with a spacing of 20, an area from 25 to 65 gives
    // 20, 40, 60 and 80.
    const qreal startX = std::floor(area.left() / spacing) * whole;
    const qreal endX = std::ceil(area.right() / spacing) * whole;
    const qreal startY = std::floor(area.top() / spacing) * whole;
    const qreal endY = std::ceil(area.bottom() / spacing) * whole;
    if (endX < startX) return centres;
    for (qreal x = startX; x <= endX; x += spacing)
        for (qreal y = startY; y <= endY; y += spacing)
            centres.emplace_back(x, y);
    return centres;
}

void DotGridView::paintEvent(QPaintEvent* event) {
    if (!(spacing_ > 0) || !(dotSize_ > 0)) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = dotColor();
    // This replaces the alpha of the chosen colour; the two are not multiplied.
    fill.setAlphaF(float(std::clamp(opacity_, 0.0, 1.0)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal half = dotSize_ / 2;
    for (const QPointF& centre : dotCentres(QRectF(event->rect()), spacing_))
        painter.drawEllipse(QRectF(centre.x() - half, centre.y() - half, dotSize_, dotSize_));
}

} // namespace vl
