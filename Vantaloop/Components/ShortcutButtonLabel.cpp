/*
 * Draws a chip of text whose size follows from its font and text, and whose colours follow the
 * selected flag. A click leaves that flag alone: whoever handles clicked() calls setSelected,
 * which repaints.
 */
#include "Components/ShortcutButtonLabel.h"

#include "Components/KitStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vl {

namespace {
constexpr qreal kPaddingX = 8;
constexpr qreal kPaddingY = 4;
} // namespace

ShortcutButtonLabel::ShortcutButtonLabel(const QString& text, bool selected, const QColor& color, qreal fontSize,
                                         QWidget* parent)
    : QAbstractButton(parent), selected_(selected), color_(color) {
    setText(text);
    setFont(kit::systemFont(fontSize, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShortcutButtonLabel::setSelected(bool selected) {
    // An unchanged state costs no repaint. The size doesn't depend on the state, so no layout
    // update is needed.
    if (selected_ == selected) return;
    selected_ = selected;
    update();
}

QSize ShortcutButtonLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    // Rounded up so that no fraction of a pixel is lost: a text 30.2 wide gives 30.2 + 16 = 46.2,
    // so 47.
    return {int(std::ceil(metrics.horizontalAdvance(text()) + 2 * kPaddingX)),
            int(std::ceil(metrics.height() + 2 * kPaddingY))};
}

void ShortcutButtonLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    kit::paintRoundedRect(painter, rect(), 5,
                          selected_ ? kit::withOpacity(color_, 0.9) : kit::secondary(this, 0.1));
    painter.setPen(selected_ ? QColor(Qt::white) : kit::primary(this));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

} // namespace vl
