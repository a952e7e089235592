#pragma once

#include "Platform/WindowSystem.h"

#include <QPointF>

#include <vector>

namespace vl {

// A point in the window system's pixels (an input event's location, a window frame's corner)
// in the points our own windows are placed in, by the screen that holds it (else the main one).
// On a scaled desktop (Xft.dpi 192, a scale factor of 1.5) the two differ.
QPointF toPoints(const std::vector<ScreenRect>& screens, const QPointF& pixels);

// The same with the shared window system's screens; the point unchanged without one.
QPointF toPoints(const QPointF& pixels);

} // namespace vl
