#include "Store/PanelTable.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vl {

std::optional<double> panelWidthInRange(double stored) {
    if (std::isnan(stored) || stored <= 0) return std::nullopt;
    return std::clamp(stored, kMinPanelWidth, kMaxPanelWidth);
}

QSet<qint64> panelsInParentLoops(const QList<PanelTable>& panels) {
    QHash<qint64, qint64> parentOf;
    for (const PanelTable& panel : panels)
        if (panel.isSub && panel.parentId) parentOf.insert(panel.id, *panel.parentId);
    QSet<qint64> inLoop;
    QSet<qint64> settled; // walked before: in a loop already found, or leading to none
    for (auto it = parentOf.cbegin(); it != parentOf.cend(); ++it) {
        QList<qint64> path;
        QSet<qint64> onPath;
        std::optional<qint64> current = it.key();
        // Each walk stops at a panel it has seen, so it ends however the rows point.
        while (current && !settled.contains(*current) && !onPath.contains(*current)) {
            path.append(*current);
            onPath.insert(*current);
            const auto parent = parentOf.constFind(*current);
            current = parent == parentOf.cend() ? std::nullopt : std::optional<qint64>(*parent);
        }
        if (current && onPath.contains(*current))
            for (qsizetype i = path.indexOf(*current); i < path.size(); ++i)
                inLoop.insert(path[i]);
        for (qint64 id : path)
            settled.insert(id);
    }
    return inLoop;
}

} // namespace vl
