#pragma once

#include <QPointF>

#include <optional>

namespace vl::x11 {

// Screen pixels per unit of a pointer's x or y axis. An absolute axis (a tablet, a virtual
// machine's pointer) reports positions over its range, which spans the whole screen; a relative
// axis reports movements already in pixels. An absolute axis without a usable range counts as
// one pixel per unit.
double pixelsPerUnit(bool absolute, double rangeMin, double rangeMax, double screenSpan);

// What a device's x and y axes mean.
struct PointerAxes {
    bool absolute = false; // the device says its axes report positions
    double minX = 0, minY = 0;
    double pixelsX = 1, pixelsY = 1; // screen pixels per unit
};

// Where the pointer went with one raw movement (the axes it reports), in screen pixels, from
// `last`; for while the server holds the pointer still and cannot say where it is. A device
// that calls itself relative may still be moved to positions (XTest absolute motion, remote
// desktops, some virtual machines) and the server does not tell which: of the two readings,
// the one nearer to `last` counts, since a step's movement is small next to a position on the
// screen (only near the screen's top-left corner can the two be confused).
QPointF pointerAfterRawMotion(const PointerAxes& axes, const QPointF& last, std::optional<double> x,
                              std::optional<double> y);

} // namespace vl::x11
