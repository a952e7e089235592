/*
 * Draws a labelled row and lets its child box hold the on/off state, so the row keeps no copy that
 * could drift. A click on the row goes through setOn() to the box, and the box's own signal then
 * repaints the row and emits toggled(), the same path a change made on the box takes. Since
 * QAbstractButton signals only real changes, setting the current value again emits nothing.
 */
#include "Components/ToggleRowButton.h"

#include "Components/KitStyle.h"
#include "Components/SquareToggle.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace vl {

namespace {
constexpr int rowPaddingX = 12;
constexpr int rowPaddingY = 8;
constexpr int rowSpacing = 10;
// labelRect() does not count this shift. The box ends at width - 12 + 10, so 2 points from the
// right edge, and the gap after the label grows from 10 to 20.
constexpr int toggleShift = 10; // the box sits 10 points right of its place in the row
} // namespace

ToggleRowButton::ToggleRowButton(const QString& text, qreal fontSize, bool isOn, QWidget* parent)
    : QWidget(parent), text_(text), toggle_(new SquareToggle(this)) {
    setFont(kit::systemFont(fontSize));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Set before the connection below, so the initial value is not reported as a change.
    toggle_->setChecked(isOn);
    connect(toggle_, &QAbstractButton::toggled, this, [this](bool on) {
        update();
        emit toggled(on);
    });
}

bool ToggleRowButton::isOn() const {
    return toggle_->isChecked();
}
void ToggleRowButton::setOn(bool on) {
    toggle_->setChecked(on);
}

QSize ToggleRowButton::sizeHint() const {
    const QFontMetrics metrics(font());
    const int content = std::max(metrics.height(), SquareToggle::boxSize);
    return {metrics.horizontalAdvance(text_) + rowSpacing + SquareToggle::boxSize + 2 * rowPaddingX,
            content + 2 * rowPaddingY};
}

QRectF ToggleRowButton::labelRect() const {
    return QRectF(rowPaddingX, rowPaddingY, width() - 2 * rowPaddingX - rowSpacing - SquareToggle::boxSize,
                  height() - 2 * rowPaddingY);
}

void ToggleRowButton::resizeEvent(QResizeEvent*) {
    const int x = width() - rowPaddingX - SquareToggle::boxSize + toggleShift;
    toggle_->setGeometry(x, (height() - SquareToggle::boxSize) / 2, SquareToggle::boxSize,
                         SquareToggle::boxSize);
}

void ToggleRowButton::enterEvent(QEnterEvent*) {
    hovered_ = true;
    update();
}

void ToggleRowButton::leaveEvent(QEvent*) {
    hovered_ = false;
    update();
}

void ToggleRowButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release after the pointer was dragged off the row changes nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) setOn(!isOn());
}

void ToggleRowButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool on = isOn();
    const QColor tint = on ? kit::accent(this) : kit::secondary(this);
    kit::paintRoundedRect(painter, rect(), 6, kit::withOpacity(tint, hovered_ ? 0.2 : 0.1),
                          kit::withOpacity(tint, hovered_ ? 0.6 : 0.4));
    painter.setPen(tint);
    painter.setFont(font());
    painter.drawText(labelRect(), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

} // namespace vl
