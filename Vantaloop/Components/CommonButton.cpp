/*
 * Draws a text button whose colours follow its style and enabled state, and which shrinks slightly
 * while disabled. A change of the enabled state starts a short animation that updates the scale
 * and requests repaints; painting only reads the current scale. The layout size ignores that
 * scale, so neighbouring widgets don't move.
 */
#include "Components/CommonButton.h"

#include "Components/KitStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

namespace vl {

qreal buttonTextSize(ButtonSize size) {
    switch (size) {
    case ButtonSize::tiny:
        return 10;
    case ButtonSize::small:
        return 11;
    case ButtonSize::normal:
        return 12;
    case ButtonSize::medium:
        return 14;
    case ButtonSize::large:
        return 16;
    }
    // Only a value outside the enum gets here, and it is treated as normal.
    return 12;
}

CommonButton::CommonButton(const QString& title, ButtonStyle style, ButtonSize size, QWidget* parent)
    : QAbstractButton(parent), style_(style), size_(size) {
    setText(title);
    setFont(kit::systemFont(buttonTextSize(size), QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    // Layouts must keep to sizeHint, which is worked out from the current font and text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CommonButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 2 * horizontalPadding,
            metrics.height() + 2 * verticalPadding};
}

void CommonButton::changeEvent(QEvent* event) {
    // The base class sees the event first, whatever its type; only enabled changes go on to the
    // animation.
    QAbstractButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    // Begins at the scale now on screen, so toggling halfway, say at 0.97, reverses smoothly
    // instead of jumping.
    const qreal from = scale_;
    const qreal to = isEnabled() ? 1.0 : 0.95;
    scaleAnimation_.start(0.1, QEasingCurve::InOutQuad, [this, from, to](double p) {
        scale_ = lerp(from, to, p);
        update();
    });
}

void CommonButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    // Moves the origin to the centre, scales, then moves it back; otherwise the button would
    // shrink towards its top-left corner. At 0.95 a 100-wide button leaves 2.5 free on each side.
    painter.translate(area.center());
    painter.scale(scale_, scale_);
    painter.translate(-area.center());

    const bool disabled = !isEnabled();
    QColor fill, border, textColor;
    // Disabled is tested before the style, so both kinds of button look the same when they can't
    // be used.
    if (disabled) {
        fill = kit::secondary(this, 0.1);
        border = kit::secondary(this, 0.2);
        textColor = kit::secondary(this);
    } else if (style_ == ButtonStyle::secondary) {
        fill = kit::secondary(this, 0.1);
        border = kit::secondary(this, 0.3);
        textColor = kit::primary(this);
    } else {
        // Every style other than secondary ends up here, with white text on the accent colour.
        fill = kit::accent(this);
        border = kit::accent(this);
        textColor = Qt::white;
    }
    kit::paintRoundedRect(painter, area, 100, fill, border);
    painter.setPen(textColor);
    painter.setFont(font());
    painter.drawText(area, Qt::AlignCenter, text());
}

} // namespace vl
