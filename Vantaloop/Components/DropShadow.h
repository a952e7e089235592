#pragma once

#include <QColor>
#include <QImage>

namespace vl {

// The picture over a soft shadow of its own shape: the shadow is the picture's alpha, blurred
// by `blurPixels` and tinted `colour` (whose alpha is the shadow's strength), with no offset.
// The result is larger by `blurPixels` on every side, so the shadow is not cut off; the
// picture sits in its middle, unchanged where it is opaque.
QImage withDropShadow(const QImage& picture, int blurPixels, const QColor& colour);

} // namespace vl
