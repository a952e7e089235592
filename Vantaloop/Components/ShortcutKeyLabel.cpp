/*
 * Measures and draws one text with the same flags and padding, so the wrapped lines fit the box
 * the layout was told about. sizeHint asks for the text without a width limit, heightForWidth for
 * its height at a given width, and both go through textBounds.
 */
#include "Components/ShortcutKeyLabel.h"

#include "Components/KitStyle.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace vl {

namespace {
constexpr int textFlags = Qt::AlignCenter | Qt::TextWordWrap;
}

ShortcutKeyLabel::ShortcutKeyLabel(const QString& text, const QColor& color, qreal paddingX, qreal paddingY,
                                   qreal fontSize, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), paddingX_(paddingX), paddingY_(paddingY) {
    setFont(kit::systemFont(fontSize, QFont::Medium));
    // Maximum lets the label shrink but not grow past its unwrapped width.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QRectF ShortcutKeyLabel::textBounds(int width) const {
    const QFontMetricsF metrics(font());
    // A width of 0 means no limit. Otherwise the padding comes off both sides, with at least 1
    // left: at padding 8, a width of 100 leaves 84 and a width of 10 leaves 1.
    const qreal available = width > 0 ? std::max<qreal>(1, width - 2 * paddingX_) : 1e6;
    return metrics.boundingRect(QRectF(0, 0, available, 1e6), textFlags, text_);
}

QSize ShortcutKeyLabel::sizeHint() const {
    const QRectF bounds = textBounds(0);
    return {int(std::ceil(bounds.width() + 2 * paddingX_)), int(std::ceil(bounds.height() + 2 * paddingY_))};
}

QSize ShortcutKeyLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    // Room for about four characters on one line, so a narrow row can squeeze the label.
    return {int(std::ceil(metrics.averageCharWidth() * 4 + 2 * paddingX_)),
            int(std::ceil(metrics.height() + 2 * paddingY_))};
}

int ShortcutKeyLabel::heightForWidth(int width) const {
    return int(std::ceil(textBounds(width).height() + 2 * paddingY_));
}

void ShortcutKeyLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    kit::paintRoundedRect(painter, rect(), 5, kit::withOpacity(color_, 0.1), kit::withOpacity(color_, 0.2));
    painter.setPen(color_);
    painter.setFont(font());
    painter.drawText(QRectF(rect()).adjusted(paddingX_, paddingY_, -paddingX_, -paddingY_), textFlags, text_);
}

} // namespace vl
