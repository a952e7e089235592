#include "Components/Symbol.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace vl {

QPixmap symbolPixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio) {
    if (name.isEmpty() || side <= 0) return {};
    QSvgRenderer renderer(":/Symbols/" + name + ".svg");
    if (!renderer.isValid()) return {};
    const int pixels = qMax(1, qRound(side * devicePixelRatio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The symbols are drawn in black: keep their shape, take the colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    painter.end();
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

} // namespace vl
