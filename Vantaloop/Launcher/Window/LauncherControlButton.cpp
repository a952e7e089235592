/*
 * Stores a look and a dimmed flag and draws from both at paint time; the setters only schedule a
 * repaint, so changing both in one turn is normally drawn once.
 */
#include "Launcher/Window/LauncherControlButton.h"

#include "Components/Symbol.h"

#include <QPainter>
#include <QPainterPath>

namespace vl {

LauncherControlButton::LauncherControlButton(int side, Look look, QWidget* parent)
    : QAbstractButton(parent), side_(side), look_(std::move(look)) {
    setFixedSize(side_, side_);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void LauncherControlButton::setLook(Look look) {
    look_ = std::move(look);
    update();
}

void LauncherControlButton::setDimmed(bool dimmed) {
    dimmed_ = dimmed;
    setEnabled(!dimmed);
    update();
}

void LauncherControlButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(dimmed_ ? hideOpacity : 1.0);
    QColor fill = look_.fill;
    // Replaces the colour's own alpha and multiplies with the painter's opacity: 0.1 on a dimmed
    // button shows at 0.04. A sum such as 1.05 is clamped to 1.
    fill.setAlphaF(float(qBound(0.0, look_.fillOpacity, 1.0)));
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(shape, fill);
    const QPixmap symbol =
        symbolPixmap(look_.symbol, look_.symbolSize, look_.symbolColor, devicePixelRatioF());
    if (!symbol.isNull()) {
        // Pixmap sizes count device pixels: at ratio 2, 32 pixels span 16 units, starting at 9 in
        // a 34-wide button.
        const QSizeF size = QSizeF(symbol.size()) / symbol.devicePixelRatio();
        painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbol);
    }
}

} // namespace vl
