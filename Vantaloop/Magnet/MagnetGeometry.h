#pragma once

#include "Magnet/GridType.h"
#include "Platform/WindowSystem.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// How a moved or resized window follows the pointer. Windows, screens and the pointer share one
// global coordinate system: origin at the top left of the primary screen, y downwards.
namespace vl::MagnetGeometry {

// No proposed side of a resized window is shorter than this.
inline constexpr double kMinimumSide = 100;

// The screen a window belongs to: the primary screen (first in the list) when it holds the
// frame's centre, else the first other screen that holds it, else the primary screen.
std::optional<ScreenRect> screenForFrame(const QRectF& frame, const std::vector<ScreenRect>& screens);
// The screen under a point: the first whose frame holds it, else the primary; nothing without screens.
std::optional<ScreenRect> screenAtPoint(const QPointF& point, const std::vector<ScreenRect>& screens);

// Where a dragged window goes: moved by as much as the pointer moved since the drag began,
// then snapped on the screen its new frame lies on.
QPointF dragOrigin(const QRectF& windowStart, const QPointF& pointerStart, const QPointF& pointer,
                   const std::vector<ScreenRect>& screens, GridSet grids);

// The size that puts the window's bottom-right corner under the pointer, at least 100 by 100.
QSizeF sizeForPointer(const QPointF& origin, const QPointF& pointer);
// The size a resized window takes: snapped when an edge comes near a line (the other edge keeps
// its proposal); otherwise fitted between 100 and the visible frame of its screen.
QSizeF resizedSize(const QPointF& origin, const QSizeF& proposed, const std::vector<ScreenRect>& screens,
                   GridSet grids);

} // namespace vl::MagnetGeometry
