#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSizeF>

class QPainter;

namespace vl {

// The picture over a soft shadow of its own shape: the shadow is the picture's alpha, blurred
// by `blurPixels` and tinted `colour` (whose alpha is the shadow's strength), with no offset.
// The result is larger by `blurPixels` on every side, so the shadow is not cut off; the
// picture sits in its middle, unchanged where it is opaque.
QImage withDropShadow(const QImage& picture, int blurPixels, const QColor& colour);

// A picture over its soft shadow, made once at the size it is drawn and drawn often: a paint
// is one unscaled copy on whole device pixels.
class ShadowedPicture {
public:
    ShadowedPicture() = default;
    // `picture` in device pixels at `ratio` pixels per point.
    ShadowedPicture(const QImage& picture, int blurPixels, const QColor& colour, qreal ratio);
    // One made before, from its composite() (a cached copy).
    ShadowedPicture(const QPixmap& composite, int blurPixels);

    bool isNull() const { return composite_.isNull(); }
    // The picture's own size in points (the shadow spreads beyond it).
    QSizeF size() const { return size_; }
    // The picture over its shadow, as drawn.
    const QPixmap& composite() const { return composite_; }
    // Draws the picture centred on `centre` at its own size, its shadow around it.
    void drawCentred(QPainter& painter, const QPointF& centre) const;

private:
    QPixmap composite_;
    QSizeF size_;
};

} // namespace vl
