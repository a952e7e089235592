#include "Components/DropShadow.h"

#include <QPainter>

#include <algorithm>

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
    if (margin > 0)
        alpha = boxBlur(boxBlur(alpha, width, height, margin, true), width, height, margin, false);

    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    const float strength = float(colour.alphaF());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float a = alpha[size_t(y * width + x)] * strength;
            line[x] =
                qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), int(a * 255.0f + 0.5f)));
        }
    }
    out.setDevicePixelRatio(picture.devicePixelRatio());
    QPainter painter(&out);
    painter.drawImage(QPointF(margin / picture.devicePixelRatio(), margin / picture.devicePixelRatio()),
                      source);
    return out;
}

namespace {

bool hasOnlyOpaquePixels(const QImage& image) {
    if (!image.hasAlphaChannel()) return true;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) != 255) return false;
    }
    return true;
}

} // namespace

ShadowedPicture::ShadowedPicture(const QImage& picture, int blurPixels, const QColor& colour, qreal ratio)
    : margin_(std::max(0, blurPixels)), opaque_(hasOnlyOpaquePixels(picture)) {
    if (picture.isNull()) return;
    QImage source = picture;
    source.setDevicePixelRatio(1);
    picture_ = QPixmap::fromImage(source);
    picture_.setDevicePixelRatio(ratio);
    if (margin_ == 0) return;
    if (opaque_) {
        // Under an opaque picture the shadow is never seen: the shadow of a blank of its shape.
        QImage shape(source.size(), QImage::Format_ARGB32_Premultiplied);
        shape.fill(Qt::black);
        QImage shadow = withDropShadow(shape, margin_, colour);
        QPainter painter(&shadow);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(margin_, margin_, source.width(), source.height()), Qt::transparent);
        painter.end();
        shadow_ = QPixmap::fromImage(shadow);
    } else {
        shadow_ = QPixmap::fromImage(withDropShadow(source, margin_, colour));
    }
}

void ShadowedPicture::draw(QPainter& painter, const QRectF& target) const {
    if (isNull()) return;
    const QRectF all(QPointF(0, 0), QSizeF(picture_.size()));
    if (shadow_.isNull()) {
        painter.drawPixmap(target, picture_, all);
        return;
    }
    // Points per device pixel of the picture as it is drawn now.
    const double k = target.width() / std::max(1, picture_.width());
    const double m = margin_;
    const QRectF spread = target.adjusted(-m * k, -m * k, m * k, m * k);
    if (!opaque_) {
        painter.drawPixmap(spread, shadow_, QRectF(QPointF(0, 0), QSizeF(shadow_.size())));
        return;
    }
    // Only the ring around the picture: its four strips.
    const double w = shadow_.width(), h = shadow_.height();
    painter.drawPixmap(QRectF(spread.left(), spread.top(), spread.width(), m * k), shadow_,
                       QRectF(0, 0, w, m));
    painter.drawPixmap(QRectF(spread.left(), target.bottom(), spread.width(), m * k), shadow_,
                       QRectF(0, h - m, w, m));
    painter.drawPixmap(QRectF(spread.left(), target.top(), m * k, target.height()), shadow_,
                       QRectF(0, m, m, h - 2 * m));
    painter.drawPixmap(QRectF(target.right(), target.top(), m * k, target.height()), shadow_,
                       QRectF(w - m, m, m, h - 2 * m));
    painter.drawPixmap(target, picture_, all);
}

} // namespace vl
