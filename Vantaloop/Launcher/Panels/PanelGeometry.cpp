/*
 * Layout arithmetic for panels, tiles and the search grid, kept apart from the widgets. Sizes that
 * are zero, negative or not finite fall back to fixed values. stackedRowTops yields the offsets in
 * the form rowsOverlapping searches: ascending, with the total height last.
 */
#include "Launcher/Panels/PanelGeometry.h"

#include "Launcher/Data/LauncherSettings.h"

#include <algorithm>
#include <cmath>

namespace vl::panelgeometry {

double linkSpacing(double storedIconSize) {
    // Written as a negated comparison so that NaN also takes the fallback.
    if (!(storedIconSize > 0) || !std::isfinite(storedIconSize)) return 5;
    return storedIconSize / 20;
}

double readLinkSpacing() {
    return linkSpacing(storedLauncherNumber(QStringLiteral("launcherLinkIconSize")));
}

double effectiveWidth(const QList<PanelTable>& panels, qint64 panelId, double defaultWidth) {
    for (const PanelTable& panel : panels) {
        if (panel.isSub || panel.id != panelId) continue;
        if (panel.panelWidth)
            if (const auto width = panelWidthInRange(*panel.panelWidth)) return *width;
        // A matching panel with no width, or one out of range, ends the search and uses the
        // default.
        break;
    }
    return defaultWidth > 0 && std::isfinite(defaultWidth) ? defaultWidth : kFallbackPanelWidth;
}

int searchGridColumns(double width, double padding, double panelWidth) {
    if (!(panelWidth > 0) || !std::isfinite(panelWidth) || !std::isfinite(width)) return 1;
    // Width 1000, padding 20 and panel width 300 give floor(960 / 300) = 3 columns.
    const double columns = std::floor((width - 2 * padding) / panelWidth);
    if (!(columns >= 2)) return 1;
    // Capped before the cast, since converting a double too large for int is undefined.
    return columns > 10000 ? 10000 : static_cast<int>(columns);
}

double mainPanelHintOpacity(double storedPanelOpacity) {
    // A stored 10.3 gives 0.5; 9.8 or less gives 0, and 10.6 or more gives 0.8.
    return std::min(0.8, std::max(0.0, storedPanelOpacity - 10 + 0.2));
}

QList<LinkData> filterApps(const QList<LinkData>& apps, const QString& query) {
    if (query.isEmpty()) return apps;
    const QString folded = query.toLower();
    QList<LinkData> kept;
    for (const LinkData& app : apps)
        if (app.name.toLower().contains(folded)) kept.append(app);
    return kept;
}

std::pair<int, int> rowsOverlapping(const QList<int>& tops, int top, int bottom) {
    const int rows = int(tops.size()) - 1;
    if (rows <= 0 || bottom < top || bottom < tops.first() || top >= tops.last()) return {0, -1};
    // Row i covers [tops[i], tops[i + 1]); empty rows never overlap anything.
    int first = int(std::upper_bound(tops.begin() + 1, tops.end(), top) - (tops.begin() + 1));
    // bottom is inclusive: with tops {0, 40, 40, 100}, top 10 and bottom 40 give rows 0 to 2,
    // while bottom 39 gives only row 0.
    int last = int(std::upper_bound(tops.begin(), tops.end() - 1, bottom) - tops.begin()) - 1;
    first = std::clamp(first, 0, rows - 1);
    last = std::clamp(last, 0, rows - 1);
    return first <= last ? std::pair{first, last} : std::pair{0, -1};
}

// Heights 40, 0 and 60 give {0, 40, 40, 100}; no rows give {0}.
QList<int> stackedRowTops(int rows, const std::function<int(int row)>& heightOf) {
    QList<int> tops;
    tops.reserve(std::max(rows, 0) + 1);
    int y = 0;
    for (int row = 0; row < rows; ++row) {
        tops.append(y);
        y += heightOf(row);
    }
    tops.append(y);
    return tops;
}

} // namespace vl::panelgeometry
