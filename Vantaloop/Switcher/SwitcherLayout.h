#pragma once

#include "Switcher/Switcher.h"

#include <QRectF>
#include <QSizeF>

#include <algorithm>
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
// Given the largest panel that fits (the screen's visible frame), columns hold fewer rows so
// the panel is never taller, and only as many columns are shown at once as fit its width: the
// rest are reached by scrolling the panel sideways, a column at a time.
struct SwitcherGrid {
    QSizeF panelSize;
    std::vector<QRectF> items; // by item index, with every column laid side by side
    int columns = 0;           // in all
    int visibleColumns = 0;    // shown at once
    double columnWidth = 0;
    double margin = 0;

    int columnOf(int index) const;
    // The first column shown after the least scrolling from `first` that shows `index`'s
    // column; `first` kept within range.
    int firstColumnShowing(int index, int first) const;
    // Where the item is drawn when the panel shows the columns from `first` on; nothing when
    // its column is scrolled out of view.
    std::optional<QRectF> shownFrame(int index, int first) const;
    int lastFirstColumn() const { return std::max(0, columns - visibleColumns); }
};
SwitcherGrid switcherGrid(int count, SwitcherSize size, double columnWidth, double perColumn,
                          const QString& direction = {}, std::optional<QSizeF> largestPanel = {});

// The panel's top-left corner for an anchor (the pointer) in global top-left coordinates:
// centred on it, or opening towards the direction, then kept inside the visible frame.
QPointF switcherOrigin(const QPointF& anchor, const QSizeF& panel, const QString& direction,
                       const std::optional<QRectF>& visibleFrame);

} // namespace vl
