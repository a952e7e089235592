#include "Platform/X11/X11PointerAxes.h"

namespace vl::x11 {

double pixelsPerUnit(bool absolute, double rangeMin, double rangeMax, double screenSpan) {
    if (!absolute || !(rangeMax > rangeMin) || !(screenSpan > 0)) return 1.0;
    // The range's ends are the screen's first and last pixels.
    return screenSpan / (rangeMax - rangeMin);
}

} // namespace vl::x11
