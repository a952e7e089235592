#include "Components/GrainGradient.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vl {

namespace {
// A stable hash of the pixel position to 0...1, so the grain does not shimmer between redraws.
double grain(int x, int y) {
    std::uint32_t h = std::uint32_t(x) * 374761393u + std::uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return double(h & 0xFFFF) / 65535.0;
}
} // namespace

QColor grainGradientColor(QPointF position, const QRectF& bounds, float intensity) {
    const double w = std::max(1.0, bounds.width());
    const double h = std::max(1.0, bounds.height());
    const double u = std::clamp((position.x() - bounds.left()) / w, 0.0, 1.0);
    const double v = std::clamp((position.y() - bounds.top()) / h, 0.0, 1.0);
    // Diagonal from a lighter top-left to a deeper bottom-right.
    const double shade = 0.16 - 0.12 * (0.5 * u + 0.5 * v);
    const double noise = (grain(int(position.x()), int(position.y())) - 0.5) * 0.5 * double(intensity);
    const double level = std::clamp(shade + noise * 0.35, 0.0, 1.0);
    const double alpha = std::clamp(0.55 + 0.25 * v + noise * 0.2, 0.0, 1.0);
    QColor color;
    color.setRgbF(float(level), float(level), float(level * 1.08), float(alpha));
    return color;
}

QImage grainGradientImage(QSize size, float intensity) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    const QRectF bounds(QPointF(0, 0), QSizeF(image.size()));
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qPremultiply(grainGradientColor(QPointF(x, y), bounds, intensity).rgba());
    }
    return image;
}

QBrush grainGradientStyle(const QRectF& bounds, float intensity) {
    QBrush brush(grainGradientImage(bounds.size().toSize(), intensity));
    brush.setTransform(QTransform::fromTranslate(bounds.left(), bounds.top()));
    return brush;
}

} // namespace vl
