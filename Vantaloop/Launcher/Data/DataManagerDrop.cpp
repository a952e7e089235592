// The launcher model: several dropped items placed after one tile in a single transaction.
#include "Launcher/Data/DataManager.h"

#include "Base/Localization.h"
#include "Launcher/Data/LaunchManager.h"
#include "Store/DatabaseManager.h"

namespace vl {

bool DataManager::insertLinksAt(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex) {
    if (rows.isEmpty()) return true;
    const QList<qint64> ids = store_.placeLinksAt(rows, panelId, orderIndex);
    if (ids.size() != rows.size()) {
        QStringList names;
        for (const NewLinkRow& row : rows)
            names.append(nameFromPath(row.path, row.linkType));
        notify(localized("launcher.add.failed").arg(names.join(QStringLiteral(", "))));
        return false;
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
        record.name = row.linkType == LinkType::application ? launch_.displayName(row.path)
                                                            : nameFromPath(row.path, row.linkType);
        linkData_.insert(row.path, record);
        newPaths.append(row.path);
        if (row.linkType == LinkType::folder) requestFolderThumbnail(row.path);
        buildIconInBackground(row.path, row.linkType);
    }
    publish();
    for (const QString& path : newPaths)
        markLinkNewlyAdded(path);
    store_.fetchLinks([this](QList<LinkTable> links) { store_.setLinks(std::move(links)); });
    return true;
}

} // namespace vl
