#pragma once

#include "Store/LinkType.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vl {

class DataManager;
class DatabaseManager;

// A dropped local path that exists, and what it becomes on a tile: a .desktop file is an
// application, a directory a folder, anything else a file.
struct DroppedPath {
    QString path;
    LinkType kind = LinkType::file;
};

// What one drop brings: our own payload text (only from our own widgets) and the existing
// local paths dropped from anywhere.
struct DropInput {
    std::optional<QString> payload;
    QList<DroppedPath> paths;
};

// What the drop targets act on.
struct DropServices {
    DataManager& model;
    DatabaseManager& store;
    // Re-measures the launcher window (not delayed, not forced); may be empty.
    std::function<void()> updateLayout;
};

// A link tile under the pointer: its panel (-1 in the apps column), its position in the
// panel's list, its link's order index and path.
struct LinkTileTarget {
    qint64 panelId = -1;
    int index = 0;
    int orderIndex = 0;
    QString path;
};

namespace droptargets {

// The offered paths that exist, in order, each with its kind. Blocking: for workers.
QList<DroppedPath> lookAtDroppedPaths(const QStringList& offered);

// Each returns whether the drop was taken (false: refused).
bool dropOnAppsColumn(const DropServices& services, const DropInput& input);
bool dropOnLinkTile(const DropServices& services, const LinkTileTarget& target, const DropInput& input);
bool dropOnMainPanel(const DropServices& services, qint64 panelId, const DropInput& input);
bool dropOnSubPanel(const DropServices& services, qint64 subPanelId, const DropInput& input);

} // namespace droptargets
} // namespace vl
