/*
 * Paints a clickable plus in one of two styles; the clicking itself comes from QAbstractButton.
 * The size hint and the painting both use symbolSize for the icon, so the circle fits the widget
 * it asks for, while the chip has a set size and only its plus follows the font.
 */
#include "Components/SelectAddButton.h"

#include "Components/KitStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vl {

namespace {
// A plus of two bars, centred on the given point.
QPainterPath plusPath(QPointF centre, qreal length, qreal thickness) {
    QPainterPath path;
    // The bars cross in the middle: under the default odd-even rule that square would count as
    // outside and leave a hole.
    path.setFillRule(Qt::WindingFill);
    path.addRect(QRectF(centre.x() - length / 2, centre.y() - thickness / 2, length, thickness));
    path.addRect(QRectF(centre.x() - thickness / 2, centre.y() - length / 2, thickness, length));
    return path.simplified();
}
} // namespace

SelectAddButton::SelectAddButton(const QColor& color, qreal fontSize, SelectAddButtonStyle style,
                                 QWidget* parent)
    : QAbstractButton(parent), color_(color), fontSize_(fontSize), style_(style) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

qreal SelectAddButton::symbolSize() const {
    return style_ == SelectAddButtonStyle::icon ? fontSize_ + 4 : fontSize_ - 1;
}

QSize SelectAddButton::sizeHint() const {
    if (style_ == SelectAddButtonStyle::button) return {28, 16};
    // Rounded up so that the circle is not clipped: a font size of 12.5 gives a symbol of 16.5 and
    // a side of 17.
    const int side = int(std::ceil(symbolSize()));
    return {side, side};
}

void SelectAddButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    const QPointF centre = area.center();
    const qreal size = symbolSize();
    if (style_ == SelectAddButtonStyle::icon) {
        // A filled circle with the plus cut out of it.
        QPainterPath circle;
        circle.addEllipse(centre, size / 2, size / 2);
        // The lower bound of 1.5 sets the bar thickness for symbols smaller than 12.5.
        painter.fillPath(circle.subtracted(plusPath(centre, size * 0.55, std::max(1.5, size * 0.12))),
                         color_);
        return;
    }
    // The same 28 x 16 as in sizeHint; the two must change together.
    kit::paintRoundedRect(painter, QRectF(centre.x() - 14, centre.y() - 8, 28, 16), 5, color_);
    // A bold plus of the symbol's size.
    painter.fillPath(plusPath(centre, size * 0.8, std::max(2.0, size * 0.18)), kit::primary(this));
}

} // namespace vl
