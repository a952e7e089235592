/*
 * Paints a checkable button as a small box with an optional label and asks for just the room that
 * needs. The size hint and the painting use the same box size and gap, so the text lands in the
 * space reserved for it. The checked state, the text and the clicks themselves stay with
 * QAbstractButton.
 */
#include "Components/SquareToggle.h"

#include "Components/KitStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace vl {

namespace {
constexpr int labelSpacing = 8;
}

SquareToggle::SquareToggle(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SquareToggle::sizeHint() const {
    if (text().isEmpty()) return {boxSize, boxSize};
    const QFontMetrics metrics(font());
    // A label 40 wide asks for 16 + 8 + 40 = 64.
    return {boxSize + labelSpacing + metrics.horizontalAdvance(text()), std::max(boxSize, metrics.height())};
}

bool SquareToggle::hitButton(const QPoint& pos) const {
    return rect().contains(pos);
}

void SquareToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF box(0, (height() - boxSize) / 2.0, boxSize, boxSize);
    const bool on = isChecked();
    // An inset of 3.4 on each side leaves a 9.2 square inside the 16 box.
    if (on) kit::paintRoundedRect(painter, box.adjusted(3.4, 3.4, -3.4, -3.4), 2, kit::accent(this));
    kit::paintRoundedRect(painter, box, 4, Qt::transparent,
                          on ? kit::withOpacity(kit::accent(this), 0.8) : kit::secondary(this, 0.6));
    if (!text().isEmpty()) {
        painter.setPen(kit::primary(this));
        painter.drawText(QRectF(boxSize + labelSpacing, 0, width() - boxSize - labelSpacing, height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

} // namespace vl
