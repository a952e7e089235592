#pragma once

#include "Launcher/Data/LinkData.h"
#include "Store/PanelTable.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace vl::panelgeometry {

// The default panel width when the stored one is unusable.
inline constexpr double kFallbackPanelWidth = 230;
// A column is at least this tall.
inline constexpr double kMinimumColumnHeight = 50;
// The icon edge of mini tiles (the apps column).
inline constexpr double kMiniIconEdge = 40;
// Opacity of hidden links' tiles and hidden panels' titles in panel editing.
inline constexpr double kHideOpacity = 0.4;

// The gap between a panel's header and its links, and a tile's padding: the stored
// "launcherLinkIconSize" divided by 20, or 5 when nothing (or nothing positive) is stored.
double linkSpacing(double storedIconSize);
// The same from the settings store now.
double readLinkSpacing();

// A main panel's width: its own stored width (looked up among the top-level panels of the
// published list) when positive, else the default width; a default of 0 or less gives 230.
double effectiveWidth(const QList<PanelTable>& panels, qint64 panelId, double defaultWidth);

// Tile columns of the search grid: the whole part of (width - 2 x padding) / panel width,
// at least 1; a panel width of 0 or less (or no number) gives one column.
int searchGridColumns(double width, double padding, double panelWidth);

// The empty main panel's hint opacity from the stored "launcherPanelOpacity" (value + 10):
// min(0.8, max(0, stored - 10 + 0.2)).
double mainPanelHintOpacity(double storedPanelOpacity);

// The applications of the apps column whose name contains the query, case folded; an empty
// query keeps all. Blanks are part of the query; the custom title is not searched.
QList<LinkData> filterApps(const QList<LinkData>& apps, const QString& query);

// The first and last row that overlap the range [top, bottom], from the rows' tops (one more
// entry than rows: the bottom of the last). {0, -1} when there are no rows or the range
// misses them all.
std::pair<int, int> rowsOverlapping(const QList<int>& tops, int top, int bottom);

// Each row's top, stacked from 0, and then the bottom of the last: one more entry than rows.
QList<int> stackedRowTops(int rows, const std::function<int(int row)>& heightOf);

} // namespace vl::panelgeometry
