// Snapshot rows: reload with "SpaceDataChanged", save, reorder and delete.
#include "Store/DatabaseManager.h"

#include "Base/MainQueue.h"
#include "Base/NotificationCenter.h"
#include "Store/SnapshotJson.h"
#include "Store/Sqlite.h"
#include "Store/StoreLog.h"

namespace vl {

namespace {

// Loads, saves, reorders and deletes the rows of the spaces table, whose screens and windows are
// stored as JSON text. Writes run on queue_ and end with a reload there; the rows are then handed
// to setSpaces on the main thread, which replaces spaces_ and tells the listeners. A row that
// can't be decoded is still published but marked damaged, and that mark stops writeSpaceOnQueue
// from overwriting its contents.
QList<SpaceTable> readSpaces(sqlite3* db) {
    QList<SpaceTable> spaces;
    sql::Statement query(db, "SELECT id, name, order_index, focus, version, screens, windows FROM spaces "
                             "ORDER BY order_index ASC");
    while (query.next()) {
        auto name = query.text(1);
        if (!name) continue;
        SpaceTable space;
        space.id = query.int64(0);
        space.name = std::move(*name);
        space.orderIndex = query.int32(2);
        space.focus = spaceFocusModeFromStored(query.int32(3));
        // The version picks one of three ways: above kCurrentSpaceVersion the row is marked
        // damaged, from 2 up to it the JSON is decoded, and at 1 or lower both lists stay as a new
        // SpaceTable has them, without a damaged mark.
        space.version = query.int32(4);
        if (space.version > kCurrentSpaceVersion) {
            // Written by a newer version: left unread, and like a damaged row never written back.
            space.damaged = true;
        } else if (space.version > 1) {
            const auto screensText = query.text(5);
            const auto windowsText = query.text(6);
            auto screens = screensText ? SnapshotJson::decodeScreens(screensText->toUtf8()) : std::nullopt;
            auto windows = windowsText ? SnapshotJson::decodeWindows(windowsText->toUtf8()) : std::nullopt;
            // Both parts must decode. If one is NULL or unreadable, the other isn't kept either,
            // so a half-read snapshot can't pass for a whole one.
            if (screens && windows) {
                space.screens = std::move(*screens);
                space.windows = std::move(*windows);
            } else {
                space.damaged = true;
            }
        }
        spaces.append(std::move(space));
    }
    return spaces;
}

// A new row's index comes from the list its caller last saw, which does not hold rows still
// waiting on this queue; a taken index goes after every stored row instead.
qint64 freeOrderIndex(sqlite3* db, qint64 wanted) {
    sql::Statement taken(db, "SELECT EXISTS (SELECT 1 FROM spaces WHERE order_index = ?), "
                             "COALESCE(MAX(order_index) + 1, 0) FROM spaces");
    taken.bind(1, wanted);
    // With indexes 0, 1 and 2 stored, a wanted 2 becomes 3, while a wanted 5 is free and stays 5.
    // If the query gives no row, the wanted index is used as it is.
    if (!taken.next() || taken.int32(0) == 0) return wanted;
    return taken.int64(1);
}

} // namespace

void DatabaseManager::loadSpacesOnQueue() {
    // The rows are read on the queue as the capture is built; setSpaces runs later on the main
    // thread.
    MainQueue::async(this, [this, spaces = readSpaces(db())] { setSpaces(spaces); });
}

void DatabaseManager::setSpaces(QList<SpaceTable> spaces) {
    // Replaced before the signal and the notification, so listeners of either read the new list.
    spaces_ = std::move(spaces);
    emit spacesChanged();
    NotificationCenter::shared().post(QStringLiteral("SpaceDataChanged"));
}

void DatabaseManager::loadSpaces() {
    queue_->sync([this] { loadSpacesOnQueue(); });
}

void DatabaseManager::writeSpaceOnQueue(const SpaceTable& space) {
    // What a damaged row still holds is kept as it is.
    if (space.damaged) return;
    const auto screens = SnapshotJson::encodeScreens(space.screens);
    const auto windows = SnapshotJson::encodeWindows(space.windows);
    // Both texts are encoded before any statement is prepared, so a failure leaves the stored row
    // untouched.
    if (!screens || !windows) return;
    // An id of 0 marks a space not yet stored. Both statements take their first six values in the
    // same order, so the binding below is shared and only the UPDATE adds the id as the seventh.
    sql::Statement write(db(), space.id == 0 ? "INSERT INTO spaces (name, order_index, focus, version, "
                                               "screens, windows) VALUES (?, ?, ?, ?, ?, ?)"
                                             : "UPDATE spaces SET name = ?, order_index = ?, focus = ?, "
                                               "version = ?, screens = ?, windows = ? WHERE id = ?");
    // Only a new row looks for a free index. A stored one would find its own index taken and jump
    // to the end with each save.
    const qint64 orderIndex = space.id == 0 ? freeOrderIndex(db(), space.orderIndex) : space.orderIndex;
    write.bind(1, space.name).bindInt(2, static_cast<int>(orderIndex)).bindInt(3, rawValue(space.focus));
    write.bindInt(4, static_cast<int>(space.version))
        .bind(5, QString::fromUtf8(*screens))
        .bind(6, QString::fromUtf8(*windows));
    if (space.id != 0) write.bind(7, space.id);
    if (!write.run()) StoreLog::failure("Error saving space", db());
}

void DatabaseManager::saveSpace(const SpaceTable& space) {
    queue_->async([this, space] {
        writeSpaceOnQueue(space);
        loadSpacesOnQueue(); // publishes on the main thread
    });
}

// Just the ids are taken from the list, and their positions become the new indexes, counted from
// 0. Names and contents aren't written, so damaged spaces can be reordered too.
void DatabaseManager::reorderSpaces(const QList<SpaceTable>& spaces) {
    QList<qint64> ids;
    for (const SpaceTable& space : spaces)
        ids.append(space.id);
    queue_->async([this, ids] {
        {
            sql::Transaction transaction(db());
            sql::Statement update(db(), "UPDATE spaces SET order_index = ? WHERE id = ?");
            bool ok = true;
            for (int position = 0; position < ids.size(); ++position) {
                const bool stepped = update.bindInt(1, position).bind(2, ids[position]).run();
                if (!stepped) StoreLog::failure("Error reordering space", db());
                ok = ok && stepped;
                update.reset();
            }
            // A failed row doesn't stop the loop, but it does prevent the commit. The reload after
            // this block then publishes the stored order.
            if (ok && !transaction.commit()) StoreLog::failure("Error reordering space", db());
        }
        loadSpacesOnQueue();
    });
}

// The remaining indexes aren't closed up: deleting the middle of 0, 1 and 2 leaves 0 and 2. A new
// space that asks for 2 then gets 3 from freeOrderIndex.
void DatabaseManager::deleteSpace(qint64 spaceId) {
    queue_->async([this, spaceId] {
        sql::Statement remove(db(), "DELETE FROM spaces WHERE id = ?");
        if (!remove.bind(1, spaceId).run()) StoreLog::failure("Error deleting space", db());
        loadSpacesOnQueue(); // publishes on the main thread
    });
}

} // namespace vl
