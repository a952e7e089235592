#pragma once

#include <QBrush>
#include <QImage>
#include <QRectF>

namespace vl {

// The grain fill of the Focus overlay: a soft dark diagonal gradient over the shape's bounds with
// a fine, stable grain whose strength is the intensity (the overlay uses 0.33).
QImage grainGradientImage(QSize size, float intensity);
// A brush the caller fills a shape with, like a colour. The last picture is reused while the
// size and intensity stay the same. Main thread.
QBrush grainGradientStyle(const QRectF& bounds, float intensity);

} // namespace vl
