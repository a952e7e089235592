#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRectF>

class QPainter;

namespace vl {

// The picture over a soft shadow of its own shape: the shadow is the picture's alpha, blurred
// by `blurPixels` and tinted `colour` (whose alpha is the shadow's strength), with no offset.
// The result is larger by `blurPixels` on every side, so the shadow is not cut off; the
// picture sits in its middle, unchanged where it is opaque.
QImage withDropShadow(const QImage& picture, int blurPixels, const QColor& colour);

// A picture and its soft shadow, made once and drawn often. An opaque picture is drawn as it is
// (a plain copy) and only the thin ring of shadow around it is blended, so it costs about what
// the picture alone did; a picture with transparency is drawn over its shadow in one piece.
class ShadowedPicture {
public:
    ShadowedPicture() = default;
    // `picture` in device pixels at `ratio` pixels per point.
    ShadowedPicture(const QImage& picture, int blurPixels, const QColor& colour, qreal ratio);

    bool isNull() const { return picture_.isNull(); }
    bool isOpaque() const { return opaque_; }
    // The picture's own size in points (the shadow spreads beyond it).
    QSizeF size() const { return picture_.deviceIndependentSize(); }
    // Draws the picture into `target` and its shadow around it.
    void draw(QPainter& painter, const QRectF& target) const;

private:
    QPixmap picture_;
    QPixmap shadow_; // the shadow alone (opaque pictures), or the picture over its shadow
    int margin_ = 0;
    bool opaque_ = false;
};

} // namespace vl
