/*
 * Draws two faces of a selectable choice and reports the size each needs. ChoiceLabel holds the
 * selected flag, the colour and the font, which both subclasses read when painting. Their sizeHint
 * and paintEvent share margins and font, so a change to one needs the same change in the other.
 */
#include "Components/ModeButtonLabel.h"

#include "Components/KitStyle.h"

#include <QFontMetrics>
#include <QPainter>

namespace vl {

namespace {
constexpr int ringSize = 10;
constexpr int dotSize = 6;
constexpr int spacing = 5;
} // namespace

ChoiceLabel::ChoiceLabel(const QString& text, bool selected, const QColor& color, qreal textSize,
                         QWidget* parent)
    : QAbstractButton(parent), selected_(selected), color_(color) {
    setText(text);
    setFont(kit::systemFont(textSize, QFont::Medium));
    // Fixed both ways makes a layout keep to sizeHint, so the hint has to cover all that is
    // painted.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ChoiceLabel::setSelected(bool selected) {
    selected_ = selected;
    update();
}

ModeButtonLabel::ModeButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize,
                                 QWidget* parent)
    : ChoiceLabel(text, selected, color, fontSize - 1, parent) {}

QSize ModeButtonLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    // Text 40 wide gives 8 + 10 + 5 + 40 + 8 = 71. A font 16 high gives 16 + 8 = 24.
    return {8 + ringSize + spacing + metrics.horizontalAdvance(text()) + 8,
            std::max(ringSize, metrics.height()) + 8};
}

void ModeButtonLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // roundedRect cuts the radius of 100 down to half the short side, which makes the pill.
    if (isSelected()) kit::paintRoundedRect(painter, rect(), 100, kit::withOpacity(color(), 0.8));
    const QColor ink = isSelected() ? QColor(Qt::white) : kit::primary(this);
    const QPointF centre(8 + ringSize / 2.0, height() / 2.0);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    // The pen is 1 wide and straddles the ellipse, so a radius of 4.5 keeps the ring 10 across.
    painter.drawEllipse(centre, ringSize / 2.0 - 0.5, ringSize / 2.0 - 0.5);
    if (isSelected()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, dotSize / 2.0, dotSize / 2.0);
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(8 + ringSize + spacing, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
}

ShortcutButtonLabel::ShortcutButtonLabel(const QString& text, bool selected, const QColor& color,
                                         qreal fontSize, QWidget* parent)
    : ChoiceLabel(text, selected, color, fontSize, parent) {}

QSize ShortcutButtonLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
}

void ShortcutButtonLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // secondary() already halves the strength, so 0.1 here leaves an opaque text colour at 0.05.
    kit::paintRoundedRect(painter, rect(), 5,
                          isSelected() ? kit::withOpacity(color(), 0.9) : kit::secondary(this, 0.1));
    painter.setPen(isSelected() ? QColor(Qt::white) : kit::primary(this));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vl
