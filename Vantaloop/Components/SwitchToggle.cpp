/*
 * Paints a checkable button as a pill-shaped switch of fixed size, reading the checked, enabled
 * and focus states afresh on each paint. The track is laid out first, and the knob and focus ring
 * are derived from it.
 */
#include "Components/SwitchToggle.h"

#include "Components/KitStyle.h"

#include <QPainter>

namespace vl {

SwitchToggle::SwitchToggle(bool on, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SwitchToggle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = sizeHint();
    // The half-pixel inset makes the track 31 x 17 and leaves room for the focus ring, which grows
    // back by 0.5 per side.
    const QRectF track(QPointF(0.5, (height() - size.height()) / 2 + 0.5), size - QSizeF(1, 1));
    const bool on = isChecked();
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    kit::paintRoundedRect(painter, track, track.height() / 2,
                          on ? kit::accent(this) : kit::secondary(this, 0.25));
    const qreal knob = track.height() - 4;
    // The knob is 17 - 4 = 13 across: x is 2.5 when off, 31.5 - 2 - 13 = 16.5 when on.
    const QRectF knobRect(on ? track.right() - 2 - knob : track.left() + 2, track.top() + 2, knob, knob);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knobRect);
    if (hasFocus()) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(kit::withOpacity(kit::accent(this), 0.5), 1));
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), track.height() / 2, track.height() / 2);
    }
}

} // namespace vl
