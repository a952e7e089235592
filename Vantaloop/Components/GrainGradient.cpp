/*
 * Paints a dark diagonal gradient with a repeated grain tile over it and hands the picture out as
 * a brush. grainGradientStyle fits the picture to the bounds and redraws it only when the size or
 * intensity changes.
 */
#include "Components/GrainGradient.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cstdint>

namespace vl {

namespace {

constexpr int tileSize = 128;

// A stable hash of the pixel position to 0...255, so the grain does not shimmer between redraws.
int grain(int x, int y) {
    // Unsigned on purpose: the products wrap round, where signed overflow would be undefined.
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return int(h & 0xFF);
}

// Light and dark specks around transparent, their strength following the intensity.
QImage grainTile(float intensity) {
    QImage tile(tileSize, tileSize, QImage::Format_ARGB32_Premultiplied);
    const double strength = std::clamp(double(intensity), 0.0, 1.0) * 0.35;
    for (int y = 0; y < tileSize; ++y) {
        auto* row = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < tileSize; ++x) {
            const int value = grain(x, y);
            const int level = value >= 128 ? 255 : 0;
            // The distance from 128 sets the opacity, so middle values vanish. At intensity 1,
            // value 0 gives black at alpha 89 and value 255 white at alpha 88.
            const int alpha = int(std::abs(value - 128) * 2 * strength);
            row[x] = qPremultiply(qRgba(level, level, level, std::clamp(alpha, 0, 255)));
        }
    }
    return tile;
}

} // namespace

QImage grainGradientImage(QSize size, float intensity) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF area(QPointF(0, 0), QSizeF(image.size()));
    QLinearGradient shade(area.topLeft(), area.bottomRight());
    shade.setColorAt(0.0, QColor(44, 44, 48, 140));
    shade.setColorAt(1.0, QColor(8, 8, 10, 205));
    painter.fillRect(area, shade);
    painter.fillRect(area, QBrush(grainTile(intensity)));
    return image;
}

QBrush grainGradientStyle(const QRectF& bounds, float intensity) {
    static QImage cached;
    static float cachedIntensity = -1;
    const QSize size = bounds.size().toSize().expandedTo(QSize(1, 1));
    // Only one picture is kept, so callers that alternate between two sizes redraw it on each
    // call.
    if (cached.size() != size || cachedIntensity != intensity) {
        cached = grainGradientImage(size, intensity);
        cachedIntensity = intensity;
    }
    QBrush brush(cached);
    // A texture starts at the painter's origin; without this shift the gradient would not begin at
    // the corner of the bounds and could wrap round inside the shape.
    brush.setTransform(QTransform::fromTranslate(bounds.left(), bounds.top()));
    return brush;
}

} // namespace vl
