/*
 * Paints a button as text on a pill and sizes it from its font. The fill is looked up at each
 * paint, so an unset one follows the palette.
 */
#include "Components/PillTextButton.h"

#include "Components/KitStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace vl {

PillTextButton::PillTextButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PillTextButton::setFill(std::optional<QColor> fill) {
    fill_ = fill;
    update();
}

QColor PillTextButton::fill() const {
    return fill_.value_or(kit::accent(this));
}

QSize PillTextButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // Text 80 x 16 gives 100 x 36; a layout may stretch the width but not the height.
    return {metrics.horizontalAdvance(text()) + 2 * verticalPadding, metrics.height() + 2 * verticalPadding};
}

void PillTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintRoundedRect(painter, rect(), 100, fill());
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vl
