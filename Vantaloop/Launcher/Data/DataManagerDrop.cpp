// The launcher model: several dropped items placed after one tile in a single transaction, and
// the records put back where the store holds them after a refused write.
#include "Launcher/Data/DataManager.h"

#include "Base/FileNameBytes.h"
#include "Base/Localization.h"
#include "Launcher/Data/LaunchManager.h"
#include "Store/DatabaseManager.h"

#include <QHash>

namespace vl {

void DataManager::insertLinksAt(const QList<NewLinkRow>& offered, qint64 panelId, int orderIndex,
                                const QString& afterPath) {
    QList<NewLinkRow> rows;
    for (const NewLinkRow& row : offered)
        if (!filenames::refusedForNul(row.path, QStringLiteral("a new link"))) rows.append(row);
    if (rows.isEmpty()) return;
    QStringList unnamed;
    for (const NewLinkRow& row : rows)
        if (row.linkType == LinkType::application && !linkData_.contains(row.path)) unnamed.append(row.path);
    const quint64 id = nextDropId_++;
    pendingDrops_.push_back({id, rows, panelId, orderIndex, afterPath, {}, unnamed.isEmpty(), std::nullopt});
    if (unnamed.isEmpty()) return placeReadyDrops();
    nameForLine(id, unnamed);
}

void DataManager::nameForLine(quint64 id, const QStringList& unnamed) {
    // New applications are named from their desktop entries, read on a worker; the rows go
    // in when the names are back, and no later drop or add goes in before them.
    runWorker([this, id, unnamed] {
        QHash<QString, QString> names;
        for (const QString& path : unnamed)
            names.insert(path, launch_.displayName(path));
        post([this, id, names] {
            for (PendingDrop& drop : pendingDrops_)
                if (drop.id == id) {
                    drop.names = names;
                    drop.named = true;
                }
            placeReadyDrops();
        });
    });
}

void DataManager::placeReadyDrops() {
    while (!pendingDrops_.empty() && pendingDrops_.front().named) {
        const PendingDrop drop = std::move(pendingDrops_.front());
        pendingDrops_.pop_front();
        if (drop.add) {
            const NewLinkRow& row = drop.rows.front();
            const auto name = drop.names.constFind(row.path);
            placeLocalLink(row.path, drop.panelId, drop.add->orderIndex, drop.add->title, row.linkType,
                           name != drop.names.constEnd() ? std::optional<QString>(*name) : std::nullopt);
            continue;
        }
        // The tile dropped after may have moved since the drop: the rows follow it.
        int orderIndex = drop.orderIndex;
        if (const auto after = linkData_.constFind(drop.afterPath);
            !drop.afterPath.isEmpty() && after != linkData_.constEnd() && after->panelId == drop.panelId)
            orderIndex = int(after->orderIndex) + 1;
        placeDroppedLinks(drop.rows, drop.panelId, orderIndex, drop.names);
    }
}

void DataManager::placeDroppedLinks(const QList<NewLinkRow>& rows, qint64 panelId, int orderIndex,
                                    const QHash<QString, QString>& names) {
    // The model moves at once, as the transaction will; the store's answer brings the row ids,
    // or a refusal that puts these records back where the store still has them.
    QSet<QString> placed;
    for (const NewLinkRow& row : rows)
        placed.insert(row.path);
    const int count = int(rows.size());
    for (LinkData& record : linkData_)
        if (record.panelId == panelId && record.orderIndex >= orderIndex && !placed.contains(record.path))
            record.orderIndex += count;
    QHash<QString, std::optional<LinkData>> before;
    for (int i = 0; i < count; ++i) {
        const NewLinkRow& row = rows[i];
        auto it = linkData_.find(row.path);
        if (it != linkData_.end()) {
            before.insert(row.path, *it);
            it->panelId = panelId;
            it->orderIndex = orderIndex + i;
            continue;
        }
        before.insert(row.path, std::nullopt);
        LinkData record;
        record.path = row.path;
        record.panelId = panelId;
        record.orderIndex = orderIndex + i;
        record.linkType = row.linkType;
        record.name = names.value(row.path, nameFromPath(row.path, row.linkType));
        linkData_.insert(row.path, record);
        if (row.linkType == LinkType::folder) requestFolderThumbnail(row.path);
        buildIconInBackground(row.path, row.linkType);
    }
    publish();
    for (const NewLinkRow& row : rows)
        markLinkNewlyAdded(row.path);
    noteOrderWrite();
    store_.placeLinksAt(
        rows, panelId, orderIndex, [this, generation = generation_, rows, before](QList<qint64> ids) {
            if (generation != generation_) return;
            if (ids.size() != rows.size()) {
                QStringList shown;
                for (const NewLinkRow& row : rows)
                    shown.append(nameFromPath(row.path, row.linkType));
                putBackRefused(before);
                notify(localized("launcher.add.failed").arg(shown.join(QStringLiteral(", "))));
                return;
            }
            bool changedIds = false;
            for (int i = 0; i < rows.size(); ++i)
                changedIds |= changeRecord(rows[i].path, [id = ids[i]](LinkData& record) { record.id = id; });
            if (changedIds) publish();
            store_.fetchLinks([this](QList<LinkTable> links) { store_.setLinks(std::move(links)); });
        });
}

void DataManager::putBackRefused(const QHash<QString, std::optional<LinkData>>& before) {
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        newlyAddedLinks_.remove(it.key());
        if (it.value())
            linkData_.insert(it.key(), *it.value());
        else
            linkData_.remove(it.key());
    }
    publish();
    mirrorStoredPlaces();
}

void DataManager::mirrorStoredPlaces(std::function<void()> then) {
    const quint64 asked = orderWrites_;
    store_.fetchLinks([this, generation = generation_, asked, then = std::move(then)](QList<LinkTable> rows) {
        if (generation != generation_) return;
        // Read before a later write ran, the rows would undo it in the model: read again after it.
        if (asked != orderWrites_) return mirrorStoredPlaces(then);
        bool moved = false;
        for (const LinkTable& row : rows) {
            const auto it = linkData_.constFind(row.path);
            if (it == linkData_.constEnd() ||
                (it->panelId == row.panelId && it->orderIndex == row.orderIndex && it->id == row.id))
                continue;
            moved |= changeRecord(row.path, [&row](LinkData& record) {
                record.panelId = row.panelId;
                record.orderIndex = row.orderIndex;
                record.id = row.id;
            });
        }
        if (moved) publish();
        store_.setLinks(std::move(rows));
        if (then) then();
    });
}

} // namespace vl
