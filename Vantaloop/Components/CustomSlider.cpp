/*
 * Paints a horizontal slider and turns pointer positions and keys into values. The arithmetic sits
 * in static functions that take range and size as arguments, and the event handlers feed them the
 * widget's own state. Pointer and key input both end in write(), which stores the value, repaints
 * and emits valueWritten. setValue() stores and repaints without a signal, so a caller can feed a
 * value back without starting a loop.
 */
#include "Components/CustomSlider.h"

#include "Components/KitStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vl {

namespace {
// Not clamped: 15 in a range of 0 to 10 gives 1.5. An empty or reversed range gives 0 instead of a
// division by zero.
double fraction(double value, double lower, double upper) {
    return upper > lower ? (value - lower) / (upper - lower) : 0.0;
}
} // namespace

CustomSlider::CustomSlider(double value, double lower, double upper, double step, Formatter formatter,
                           QWidget* parent)
    : QWidget(parent), value_(value), lower_(lower), upper_(upper), step_(step),
      formatter_(std::move(formatter)) {
    setFixedHeight(height_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void CustomSlider::setValue(double value) {
    value_ = value;
    update();
}

std::optional<double> CustomSlider::valueAt(double x, double width, double lower, double upper, double step) {
    // The negated comparison also refuses a NaN width, which a plain test for width <= 0 would let
    // through.
    if (!(width > 0) || !std::isfinite(x)) return std::nullopt;
    if (!(upper > lower)) return lower;
    const double raw = lower + (x / width) * (upper - lower);
    const double clamped = std::clamp(raw, lower, upper);
    if (!(step > 0)) return clamped;
    const double stepped = std::round(clamped / step) * step;
    // Rounding can leave the range: with a range of 0 to 10 and a step of 4, the value 10 rounds
    // to 12 and is brought back to 10 here.
    return std::clamp(stepped, lower, upper);
}

std::optional<double> CustomSlider::valueForKey(int key, double value, double lower, double upper,
                                                double step) {
    if (!(upper > lower)) return std::nullopt;
    // Without a step of its own, a key moves it a hundredth of its range.
    const double one = step > 0 ? step : (upper - lower) / 100;
    double next = value;
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        next = value - one;
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        next = value + one;
        break;
    case Qt::Key_PageDown:
        next = value - 10 * one;
        break;
    case Qt::Key_PageUp:
        next = value + 10 * one;
        break;
    case Qt::Key_Home:
        // Home and End skip the snapping below, so an end that is not a multiple of the step is
        // returned exactly.
        return lower;
    case Qt::Key_End:
        return upper;
    default:
        return std::nullopt;
    }
    next = std::clamp(next, lower, upper);
    // A value that was off the steps lands on one: from 5 with a step of 4, Right gives 9, which
    // snaps to 8.
    if (step > 0) next = std::clamp(std::round(next / step) * step, lower, upper);
    return next;
}

double CustomSlider::fillWidth(double value, double width, double lower, double upper) {
    // Never negative, but a value above the upper end gives more than the track's width;
    // paintEvent clips the surplus.
    return std::max(0.0, fraction(value, lower, upper) * (width - 2 * trackInset));
}

double CustomSlider::thumbOffset(double value, double width, double lower, double upper) {
    const double f = fraction(value, lower, upper);
    // The thumb is centred on the value's place in the full width and then stopped at the edges:
    // at a width of 200 the middle value gives 92, and the upper end gives 184 instead of 192. The
    // outer max keeps the offset at 0 when the widget is narrower than the thumb.
    return std::max(0.0, std::min(width * f - thumbSize / 2.0, width - thumbSize));
}

QString CustomSlider::percentFormatter(double value) {
    return QString::number(std::llround(value * 100.0)) + QLatin1Char('%');
}

QString CustomSlider::percentNumberFormatter(double value) {
    return QString::number(static_cast<long long>(std::trunc(value * 100.0)));
}

QString CustomSlider::integerFormatter(double value) {
    return QString::number(static_cast<long long>(std::trunc(value)));
}

void CustomSlider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const double w = width();
    const double trackY = (height() - trackHeight) / 2.0;
    const QRectF track(trackInset, trackY, std::max(0.0, w - 2 * trackInset), trackHeight);
    const QColor strong = enabled ? kit::primary(this) : kit::secondary(this, 0.3);
    painter.save();
    // The clip rounds the ends of both fills and cuts off a fill that is longer than the track.
    painter.setClipPath(kit::roundedRect(track, 2));
    painter.fillRect(track, kit::secondary(this, enabled ? 0.2 : 0.1));
    painter.fillRect(QRectF(track.left(), trackY, fillWidth(value_, w, lower_, upper_), trackHeight), strong);
    painter.restore();
    painter.setPen(Qt::NoPen);
    painter.setBrush(strong);
    const QRectF thumb(thumbOffset(value_, w, lower_, upper_), (height() - thumbSize) / 2.0, thumbSize,
                       thumbSize);
    painter.drawEllipse(thumb);
    if (hasFocus()) {
        QColor ring = palette().color(QPalette::Highlight);
        ring.setAlphaF(0.6);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn 1 inside the thumb because the pen is 2 wide; the thumb is as tall as the widget,
        // so a ring on its edge would be cut off.
        painter.drawEllipse(thumb.adjusted(1, 1, -1, -1));
    }
}

void CustomSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) writeFromPointer(event->position().x());
}

void CustomSlider::mouseMoveEvent(QMouseEvent* event) {
    // Move events carry the held buttons in buttons(); button() names none for them.
    if (event->buttons() & Qt::LeftButton) writeFromPointer(event->position().x());
}

void CustomSlider::keyPressEvent(QKeyEvent* event) {
    // Arrow keys on the keypad carry KeypadModifier, so that one is ignored. With any other
    // modifier held, the key is left to the base class.
    const auto next = event->modifiers() & ~Qt::KeypadModifier
                          ? std::nullopt
                          : valueForKey(event->key(), value_, lower_, upper_, step_);
    if (!next) {
        QWidget::keyPressEvent(event);
        return;
    }
    write(*next);
    event->accept();
}

void CustomSlider::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void CustomSlider::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void CustomSlider::writeFromPointer(double x) {
    if (const auto next = valueAt(x, width(), lower_, upper_, step_)) write(*next);
}

void CustomSlider::write(double value) {
    value_ = value;
    update();
    emit valueWritten(value_);
}

} // namespace vl
