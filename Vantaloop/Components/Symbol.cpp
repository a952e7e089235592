#include "Components/Symbol.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace vl {

namespace {

QPixmap renderSymbol(const QString& name, int side, const QColor& color, qreal devicePixelRatio) {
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

} // namespace

QPixmap symbolPixmap(const QString& name, int side, const QColor& color, qreal devicePixelRatio) {
    if (name.isEmpty() || side <= 0) return {};
    // Paint handlers ask for the same few symbols over and over: each is rendered once per
    // name, size, colour and pixel ratio (pixmaps live on the GUI thread only).
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('/') + QString::number(side) + QLatin1Char('/') +
                        QString::number(color.rgba(), 16) + QLatin1Char('/') +
                        QString::number(devicePixelRatio);
    if (const auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    if (cache.size() > 256) cache.clear();
    return cache.insert(key, renderSymbol(name, side, color, devicePixelRatio)).value();
}

} // namespace vl
