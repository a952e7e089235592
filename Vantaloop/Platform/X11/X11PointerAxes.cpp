/*
 * Scales raw pointer motion to screen pixels and works out where the pointer went, keeping the
 * last coordinate where an axis reports nothing.
 */
#include "Platform/X11/X11PointerAxes.h"

namespace vl::x11 {

double pixelsPerUnit(bool absolute, double rangeMin, double rangeMax, double screenSpan) {
    if (!absolute || !(rangeMax > rangeMin) || !(screenSpan > 0)) return 1.0;
    // The range's ends are the screen's first and last pixels.
    return screenSpan / (rangeMax - rangeMin);
}

QPointF pointerAfterRawMotion(const PointerAxes& axes, const QPointF& last, std::optional<double> x,
                              std::optional<double> y) {
    if (axes.absolute)
        return {x ? (*x - axes.minX) * axes.pixelsX : last.x(),
                y ? (*y - axes.minY) * axes.pixelsY : last.y()};
    // From (500, 400), a report of (3, 0) reads as (503, 400) or (3, 0); the first is nearer and
    // wins.
    const QPointF movedBy = last + QPointF(x.value_or(0), y.value_or(0));
    const QPointF movedTo(x.value_or(last.x()), y.value_or(last.y()));
    return (movedTo - last).manhattanLength() < (movedBy - last).manhattanLength() ? movedTo : movedBy;
}

} // namespace vl::x11
