#include "Launcher/Panels/PanelGeometry.h"

#include "Base/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace vl::panelgeometry {

double linkSpacing(double storedIconSize) {
    if (!(storedIconSize > 0) || !std::isfinite(storedIconSize)) return 5;
    return storedIconSize / 20;
}

double readLinkSpacing() {
    return linkSpacing(SettingsStore::shared().doubleOr(QStringLiteral("launcherLinkIconSize"), 0));
}

double effectiveWidth(const QList<PanelTable>& panels, qint64 panelId, double defaultWidth) {
    for (const PanelTable& panel : panels) {
        if (panel.isSub || panel.id != panelId) continue;
        if (panel.panelWidth && *panel.panelWidth > 0 && std::isfinite(*panel.panelWidth))
            return *panel.panelWidth;
        break;
    }
    return defaultWidth > 0 && std::isfinite(defaultWidth) ? defaultWidth : kFallbackPanelWidth;
}

int searchGridColumns(double width, double padding, double panelWidth) {
    if (!(panelWidth > 0) || !std::isfinite(panelWidth) || !std::isfinite(width)) return 1;
    const double columns = std::floor((width - 2 * padding) / panelWidth);
    if (!(columns >= 2)) return 1;
    return columns > 10000 ? 10000 : static_cast<int>(columns);
}

double mainPanelHintOpacity(double storedPanelOpacity) {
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

} // namespace vl::panelgeometry
