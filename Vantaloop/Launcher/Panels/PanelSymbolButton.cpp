/*
 * Paints a symbol centred in a fixed square and dims it while pressed; setColor() asks for a
 * repaint only when the colour differs.
 */
#include "Launcher/Panels/PanelSymbolButton.h"

#include "Components/Symbol.h"

#include <QPainter>

namespace vl {

PanelSymbolButton::PanelSymbolButton(const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
}

void PanelSymbolButton::setColor(const QColor& colour) {
    if (colour_ == colour) return;
    colour_ = colour;
    update();
}

QSize PanelSymbolButton::sizeHint() const {
    // 11 + 2 * 3 gives a square of 17 points a side.
    return {kSymbolSide + 2 * kPadding, kSymbolSide + 2 * kPadding};
}

void PanelSymbolButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPixmap pixmap = symbolPixmap(symbol_, kSymbolSide, colour_, devicePixelRatioF());
    painter.setOpacity(isDown() ? 0.6 : 1.0);
    // The source rectangle is in the pixmap's own pixels, which can outnumber the target's points
    // on a high-density screen.
    painter.drawPixmap(QRectF(kPadding, kPadding, kSymbolSide, kSymbolSide), pixmap,
                       QRectF(QPointF(0, 0), pixmap.size()));
}

} // namespace vl
