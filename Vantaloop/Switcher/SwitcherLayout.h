#pragma once

#include "Switcher/Switcher.h"

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace vl {

// The measures of one item size, in points.
struct SwitcherMetrics {
    double margin;  // P
    double icon;    // I
    double font;    // F
    double spacing; // between icon and texts: 0.8 P
    double dot;     // status dot: 0.25 I
    double rowHeight() const { return icon + 2 * margin; }
};
SwitcherMetrics switcherMetrics(SwitcherSize size);

// Where the panel's items go: a grid of columns of at most `perColumn` rows, each column
// `columnWidth` wide, with a margin around. "Left" puts the first column rightmost, "Up"
// fills each column from the bottom and aligns shorter columns to the bottom.
struct SwitcherGrid {
    QSizeF panelSize;
    std::vector<QRectF> items; // by item index, in panel coordinates
};
SwitcherGrid switcherGrid(int count, SwitcherSize size, double columnWidth, double perColumn,
                          const QString& direction = {});

// The panel's top-left corner for an anchor (the pointer) in global top-left coordinates:
// centred on it, or opening towards the direction, then kept inside the visible frame.
QPointF switcherOrigin(const QPointF& anchor, const QSizeF& panel, const QString& direction,
                       const std::optional<QRectF>& visibleFrame);

} // namespace vl
