#pragma once

#include "Magnet/GridType.h"
#include "Platform/WindowSystem.h"

#include <QRectF>

#include <vector>

namespace vl::WindowMagnet {

// Snap lines over an area, each list ascending and without duplicates; the area's edges are
// always lines.
struct GridLines {
    std::vector<double> vertical;
    std::vector<double> horizontal;
};

struct OriginSnap {
    bool snapped = false;
    double x = 0;
    double y = 0;
};

struct SizeSnap {
    bool widthSnapped = false;
    bool heightSnapped = false;
    bool snapped = false; // either of the two
    double width = 0;
    double height = 0;
};

// Lines at every column and row boundary of each enabled grid.
GridLines gridLines(const QRectF& area, GridSet grids);
// Where a screen's windows snap: its visible frame, in the same global coordinates as windows.
QRectF snappingArea(const ScreenRect& screen);
// How close an edge must come to a line to snap to it.
double threshold(const QRectF& area);

// The window's new origin: the left edge snaps before the right one, the top before the bottom;
// the first line (ascending) within the threshold wins, not the nearest.
OriginSnap snapOrigin(const QRectF& bounds, const QRectF& area, GridSet grids);
// The window's new size with its origin kept: the right and bottom edges snap.
SizeSnap snapSize(const QRectF& bounds, const QRectF& area, GridSet grids);

} // namespace vl::WindowMagnet
