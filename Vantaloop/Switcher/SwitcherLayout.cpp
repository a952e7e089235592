/*
 * Works out the switcher panel's geometry from plain values, with no state kept between calls.
 * switcherGrid turns an item count, the settings and an optional size limit into item rectangles,
 * laid out as if every column were in view. The grid's methods then take a first column from the
 * caller to tell how far to scroll and where an item is drawn. switcherOrigin needs the finished
 * panel size, so it comes after the grid.
 */
#include "Switcher/SwitcherLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vl {

// Medium leaves the switch for the shared return, so a value outside the enum gets its measures
// too.
SwitcherMetrics switcherMetrics(SwitcherSize size) {
    switch (size) {
    case SwitcherSize::small:
        return {6, 34, 10, 4.8, 8.5};
    case SwitcherSize::large:
        return {10, 50, 14, 8, 12.5};
    case SwitcherSize::medium:
        break;
    }
    return {8, 42, 12, 6.4, 10.5};
}

SwitcherGrid switcherGrid(int count, SwitcherSize size, double columnWidth, double perColumn,
                          const QString& direction, std::optional<QSizeF> largestPanel) {
    const SwitcherMetrics m = switcherMetrics(size);
    // Values that cannot form columns are brought back into reach (the getters clamp too).
    if (!std::isfinite(columnWidth) || columnWidth <= 0) columnWidth = Switcher::defaultWidth;
    // The cap keeps the conversion within int, and the minimum of one row keeps the divisions
    // below from dividing by zero; 8.7 gives 8 rows.
    int rowsPerColumn = std::isfinite(perColumn) && perColumn >= 1 ? int(std::min(perColumn, 1e6)) : 1;
    const double row = m.rowHeight();
    int columnsThatFit = std::numeric_limits<int>::max();
    if (largestPanel && largestPanel->isValid()) {
        const double height = largestPanel->height() - 2 * m.margin;
        // A medium row is 42 + 2 * 8 = 58 high: a limit of 400 leaves 384 inside the margins, so 6
        // rows.
        rowsPerColumn = std::clamp(int(std::floor(height / row)), 1, rowsPerColumn);
        const double width = largestPanel->width() - 2 * m.margin;
        // A screen narrower than one column gets one narrower column.
        if (width < columnWidth) columnWidth = std::max(width, 2 * m.margin + m.icon);
        columnsThatFit = std::max(1, int(std::floor(width / columnWidth)));
    }
    SwitcherGrid grid;
    grid.columnWidth = columnWidth;
    grid.margin = m.margin;
    if (count <= 0) {
        // The not-found text in one column-wide line.
        grid.panelSize = QSizeF(columnWidth + 2 * m.margin, m.font * 1.4 + 4 * m.margin);
        return grid;
    }
    // Rounds up: 10 items at 8 rows need (10 + 7) / 8 = 2 columns.
    const int columns = (count + rowsPerColumn - 1) / rowsPerColumn;
    const int tallest = std::min(count, rowsPerColumn);
    grid.columns = columns;
    grid.visibleColumns = std::min(columns, columnsThatFit);
    grid.panelSize = QSizeF(grid.visibleColumns * columnWidth + 2 * m.margin, tallest * row + 2 * m.margin);
    grid.items.reserve(count);
    for (int index = 0; index < count; ++index) {
        int column = index / rowsPerColumn;
        int rowIndex = index % rowsPerColumn;
        const int inColumn = std::min(rowsPerColumn, count - column * rowsPerColumn);
        if (direction == QLatin1String("Left")) column = columns - 1 - column;
        double y = m.margin + rowIndex * row;
        // With 10 medium items at 8 rows, item 8 begins a column of 2 and lands 6 + 1 rows down,
        // at y = 8 + 7 * 58 = 414.
        if (direction == QLatin1String("Up")) // the first item at the bottom, columns bottom-aligned
            y = m.margin + (tallest - inColumn) * row + (inColumn - 1 - rowIndex) * row;
        grid.items.emplace_back(m.margin + column * columnWidth, y, columnWidth, row);
    }
    return grid;
}

int SwitcherGrid::columnOf(int index) const {
    if (index < 0 || index >= int(items.size()) || columnWidth <= 0) return 0;
    // Rounded, since floating-point error could make truncation give the column before. Columns
    // count from the left as drawn, so under "Left" item 0 is in the last one.
    return int(std::lround((items[std::size_t(index)].left() - margin) / columnWidth));
}

int SwitcherGrid::firstColumnShowing(int index, int first) const {
    first = std::clamp(first, 0, lastFirstColumn());
    if (index < 0 || index >= int(items.size())) return first;
    const int column = columnOf(index);
    if (column < first) return column;
    // With 2 columns shown from 0, column 3 becomes the rightmost shown: 3 - 2 + 1 = 2.
    if (column >= first + visibleColumns) return column - visibleColumns + 1;
    return first;
}

std::optional<QRectF> SwitcherGrid::shownFrame(int index, int first) const {
    if (index < 0 || index >= int(items.size())) return std::nullopt;
    const int column = columnOf(index);
    if (column < first || column >= first + visibleColumns) return std::nullopt;
    return items[std::size_t(index)].translated(-first * columnWidth, 0);
}

QPointF switcherOrigin(const QPointF& anchor, const QSizeF& panel, const QString& direction,
                       const std::optional<QRectF>& visibleFrame) {
    const double w = panel.width(), h = panel.height();
    double x = anchor.x() - w / 2, y = anchor.y() - h / 2;
    if (direction == QLatin1String("Up"))
        y = anchor.y() - h; // the panel opens above the pointer
    else if (direction == QLatin1String("Down"))
        y = anchor.y();
    else if (direction == QLatin1String("Left"))
        x = anchor.x() - w;
    else if (direction == QLatin1String("Right"))
        x = anchor.x();
    if (visibleFrame) {
        const QRectF& f = *visibleFrame;
        x = std::max(x, f.left());
        y = std::max(y, f.top());
        // A 316 wide panel centred on x = 1900 starts at 1742 and would end at 2058; a frame
        // ending at 1920 moves it to 1604.
        if (x + w > f.right()) x = f.right() - w;
        if (y + h > f.bottom()) y = f.bottom() - h;
    }
    return {x, y};
}

} // namespace vl
