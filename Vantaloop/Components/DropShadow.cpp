/*
 * Makes a picture with a blurred, tinted copy of its own alpha behind it, and draws the result.
 * withDropShadow pads the alpha with a margin, blurs it in two passes, colours it and paints the
 * picture on top. ShadowedPicture keeps that composite as a pixmap, so that drawCentred has only
 * one copy to make. Blur and margins are counted in device pixels and sizes in points, with the
 * device pixel ratio converting between them.
 */
#include "Components/DropShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include <vector>

namespace vl {
namespace {

// One pass of a box blur of radius r along rows (horizontal) or columns over alpha values.
std::vector<float> boxBlur(const std::vector<float>& alpha, int width, int height, int r, bool horizontal) {
    std::vector<float> out(alpha.size(), 0.0f);
    const int lines = horizontal ? height : width;
    const int length = horizontal ? width : height;
    const float weight = 1.0f / float(2 * r + 1);
    for (int line = 0; line < lines; ++line) {
        auto at = [&](int i) -> float {
            if (i < 0 || i >= length) return 0.0f;
            return horizontal ? alpha[size_t(line * width + i)] : alpha[size_t(i * width + line)];
        };
        float sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            (horizontal ? out[size_t(line * width + i)] : out[size_t(i * width + line)]) = sum * weight;
            sum += at(i + r + 1) - at(i - r);
        }
    }
    return out;
}

} // namespace

QImage withDropShadow(const QImage& picture, int blurPixels, const QColor& colour) {
    if (picture.isNull()) return picture;
    // A negative blur counts as none. A picture 40 wide with a blur of 5 gives a result 50 wide.
    const int margin = std::max(0, blurPixels);
    const int width = picture.width() + 2 * margin;
    const int height = picture.height() + 2 * margin;
    const QImage source = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    std::vector<float> alpha(size_t(width) * size_t(height), 0.0f);
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            alpha[size_t((y + margin) * width + x + margin)] = float(qAlpha(line[x])) / 255.0f;
    }
    // Rows first, then columns: together they average over a square of side 2 * margin + 1. Each
    // pass spreads alpha by at most `margin` pixels, so the padding holds all of it.
    if (margin > 0)
        alpha = boxBlur(boxBlur(alpha, width, height, margin, true), width, height, margin, false);

    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    const float strength = float(colour.alphaF());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float a = alpha[size_t(y * width + x)] * strength;
            // The format stores premultiplied colour, hence qPremultiply. Adding 0.5 rounds to
            // nearest: a = 0.5 gives 127.5 + 0.5 = 128.
            line[x] =
                qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), int(a * 255.0f + 0.5f)));
        }
    }
    // The ratio is set before the painter opens, so the painter works in points. A margin of 8 at
    // ratio 2 is drawn at 4 points, which is device pixel 8 again.
    out.setDevicePixelRatio(picture.devicePixelRatio());
    QPainter painter(&out);
    painter.drawImage(QPointF(margin / picture.devicePixelRatio(), margin / picture.devicePixelRatio()),
                      source);
    return out;
}

ShadowedPicture::ShadowedPicture(const QImage& picture, int blurPixels, const QColor& colour, qreal ratio) {
    if (picture.isNull()) return;
    QImage source = picture;
    source.setDevicePixelRatio(1);
    // A picture 80 pixels wide at ratio 2 has a size of 40 points. The source's own ratio was
    // reset to 1, so only `ratio` counts.
    size_ = QSizeF(source.size()) / ratio;
    composite_ = QPixmap::fromImage(withDropShadow(source, blurPixels, colour));
    composite_.setDevicePixelRatio(ratio);
}

ShadowedPicture::ShadowedPicture(const QPixmap& composite, int blurPixels) : composite_(composite) {
    // The blur must be the one the composite was made with, or the size comes out wrong: 100
    // pixels less 2 * 10, at ratio 2, is 40 points.
    const int margin = std::max(0, blurPixels);
    size_ = QSizeF(composite.width() - 2 * margin, composite.height() - 2 * margin) /
            composite.devicePixelRatio();
}

void ShadowedPicture::drawCentred(QPainter& painter, const QPointF& centre) const {
    if (isNull()) return;
    const QSizeF all = composite_.deviceIndependentSize();
    // On whole device pixels, so that the copy is never resampled.
    const qreal ratio = composite_.devicePixelRatio();
    // Rounds in device pixels and converts back to points. With centre 10.3, width 5 and ratio 2,
    // 7.8 points is 15.6 pixels, rounded to 16, so it draws at 8 points.
    const QPointF topLeft(std::round((centre.x() - all.width() / 2) * ratio) / ratio,
                          std::round((centre.y() - all.height() / 2) * ratio) / ratio);
    painter.drawPixmap(topLeft, composite_);
}

} // namespace vl
