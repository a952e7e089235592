#include "Space/SnapshotCounts.h"

#include "Base/Localization.h"

#include <QSet>

namespace vl {

SnapshotCountTexts snapshotCountTexts(const SpaceTable& snapshot) {
    const QString screens = localized("space.button.screens");
    const QString apps = localized("space.button.apps");
    if (snapshot.version <= 1) return {"? " + screens, "? " + apps};
    QSet<QString> distinct;
    for (const WindowSnapshot& window : snapshot.windows)
        distinct.insert(window.bundleIdentifier);
    return {QString::number(snapshot.screens.size()) + " " + screens,
            QString::number(distinct.size()) + " " + apps};
}

} // namespace vl
