#pragma once

namespace vl::x11 {

// Screen pixels per unit of a pointer's x or y axis. An absolute axis (a tablet, a virtual
// machine's pointer) reports positions over its range, which spans the whole screen; a relative
// axis reports movements already in pixels. An absolute axis without a usable range counts as
// one pixel per unit.
double pixelsPerUnit(bool absolute, double rangeMin, double rangeMax, double screenSpan);

} // namespace vl::x11
