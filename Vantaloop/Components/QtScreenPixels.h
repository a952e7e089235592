#pragma once

#include <QPointF>
#include <QRect>
#include <QRectF>

class QWidget;

namespace vl {

// Qt's points and the desktop's pixels, by Qt's own screens. Qt keeps each screen's origin in
// pixels and divides offsets within it by the screen's scale, so where two scaled monitors meet
// the points jump while the pixels run on: travel across monitors is measured in pixels.

// A top-level window's frame in pixels. Qt gives it in the points of the window's own screen,
// which may not be the one under its top-left corner once the window reaches onto another.
QRectF pixelsOfWindow(const QWidget* window);
// Pixels in points, by the screen whose pixels hold them (else the primary screen).
QPointF pointOfPixels(QPointF pixels);
// The work area of the screen whose pixels hold that place (else the primary's), in pixels.
QRect workAreaPixels(QPointF pixels);

} // namespace vl
