#pragma once

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QRectF>

namespace vl {

// The grain fill of the Focus overlay: a soft dark gradient over the shape's bounds with a
// per-pixel grain whose strength is the intensity (the overlay uses 0.33).
QColor grainGradientColor(QPointF position, const QRectF& bounds, float intensity);
QImage grainGradientImage(QSize size, float intensity);
// A brush the caller fills a shape with, like a colour.
QBrush grainGradientStyle(const QRectF& bounds, float intensity);

} // namespace vl
