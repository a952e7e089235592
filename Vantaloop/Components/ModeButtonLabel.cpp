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

ModeButtonLabel::ModeButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize, QWidget* parent)
    : QAbstractButton(parent), selected_(selected), color_(color) {
    setText(text);
    setFont(kit::systemFont(fontSize - 1, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ModeButtonLabel::setSelected(bool selected) {
    selected_ = selected;
    update();
}

QSize ModeButtonLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {8 + ringSize + spacing + metrics.horizontalAdvance(text()) + 8, std::max(ringSize, metrics.height()) + 8};
}

void ModeButtonLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (selected_) kit::paintRoundedRect(painter, rect(), 100, kit::withOpacity(color_, 0.8));
    const QColor ink = selected_ ? QColor(Qt::white) : kit::primary(this);
    const QPointF centre(8 + ringSize / 2.0, height() / 2.0);
    painter.setPen(QPen(ink, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, ringSize / 2.0 - 0.5, ringSize / 2.0 - 0.5);
    if (selected_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(centre, dotSize / 2.0, dotSize / 2.0);
    }
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRectF(8 + ringSize + spacing, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

ShortcutButtonLabel::ShortcutButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize,
                                         QWidget* parent)
    : QAbstractButton(parent), selected_(selected), color_(color) {
    setText(text);
    setFont(kit::systemFont(fontSize, QFont::Medium));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void ShortcutButtonLabel::setSelected(bool selected) {
    selected_ = selected;
    update();
}

QSize ShortcutButtonLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text()) + 16, metrics.height() + 8};
}

void ShortcutButtonLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintRoundedRect(painter, rect(), 5, selected_ ? kit::withOpacity(color_, 0.9) : kit::secondary(this, 0.1));
    painter.setPen(selected_ ? QColor(Qt::white) : kit::primary(this));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vl
