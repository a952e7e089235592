// The launcher model: several dropped items placed after one tile in a single transaction.
#include "Launcher/Data/DataManager.h"

#include "Base/Localization.h"
#include "Launcher/Data/LaunchManager.h"
#include "Store/DatabaseManager.h"

#include <QHash>

namespace vl {

void DataManager::insertLinksAt(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex) {
    if (rows.isEmpty()) return;
    QStringList unnamed;
    for (const NewLinkRow& row : rows)
        if (row.linkType == LinkType::application && !linkData_.contains(row.path)) unnamed.append(row.path);
    if (unnamed.isEmpty()) return placeDroppedLinks(rows, panelId, orderIndex, {});
    // New applications are named from their desktop entries, read on a worker; the rows go
    // in when the names are back.
    runWorker([this, rows, panelId, orderIndex, unnamed] {
        QHash<QString, QString> names;
        for (const QString& path : unnamed)
            names.insert(path, launch_.displayName(path));
        post([this, rows, panelId, orderIndex, names] {
            placeDroppedLinks(rows, panelId, orderIndex, names);
        });
    });
}

void DataManager::placeDroppedLinks(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex,
                                    const QHash<QString, QString>& names) {
    const QList<qint64> ids = store_.placeLinksAt(rows, panelId, orderIndex);
    if (ids.size() != rows.size()) {
        QStringList shown;
        for (const NewLinkRow& row : rows)
            shown.append(nameFromPath(row.path, row.linkType));
        notify(localized("launcher.add.failed").arg(shown.join(QStringLiteral(", "))));
        return;
    }
    QSet<QString> placed;
    for (const NewLinkRow& row : rows)
        placed.insert(row.path);
    const int count = int(rows.size());
    // The same shift the transaction made, on the records that stayed where they were.
    for (LinkData& record : linkData_)
        if (record.panelId == panelId && record.orderIndex >= orderIndex && !placed.contains(record.path))
            record.orderIndex += count;
    QStringList newPaths;
    for (int i = 0; i < count; ++i) {
        const NewLinkRow& row = rows[i];
        auto it = linkData_.find(row.path);
        if (it != linkData_.end()) {
            it->panelId = panelId;
            it->orderIndex = orderIndex + i;
            it->id = ids[i];
            newPaths.append(row.path);
            continue;
        }
        LinkData record;
        record.path = row.path;
        record.panelId = panelId;
        record.orderIndex = orderIndex + i;
        record.linkType = row.linkType;
        record.id = ids[i];
        record.name = names.value(row.path, nameFromPath(row.path, row.linkType));
        linkData_.insert(row.path, record);
        newPaths.append(row.path);
        if (row.linkType == LinkType::folder) requestFolderThumbnail(row.path);
        buildIconInBackground(row.path, row.linkType);
    }
    publish();
    for (const QString& path : newPaths)
        markLinkNewlyAdded(path);
    store_.fetchLinks([this](QList<LinkTable> links) { store_.setLinks(std::move(links)); });
}

} // namespace vl
