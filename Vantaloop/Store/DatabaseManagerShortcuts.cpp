// Link shortcuts and icons: setting and clearing hotkeys, reads for registration and clean-up.
#include "Store/DatabaseManager.h"

#include "Base/MainQueue.h"
#include "Base/NotificationCenter.h"
#include "Store/Sqlite.h"
#include "Store/StoreLog.h"

#include <sqlite3.h>

namespace vl {

namespace {

// A hotkey row as the store hands it out; none for values the store never writes.
std::optional<LinkShortcut> shortcutFrom(const sql::Statement& row, int firstColumn) {
    // The range is checked before the casts, so narrowing loses nothing: key code 65535 passes and
    // 65536 gives none. Flag bits outside kShortcutModifierMask are dropped, not refused. The
    // three values must stand in adjacent columns in the order key code, flags, link type.
    const qint64 keyCode = row.int32(firstColumn);
    const qint64 flags = row.int64(firstColumn + 1);
    if (keyCode < 0 || keyCode > 0xFFFF || flags < 0) return std::nullopt;
    return LinkShortcut{static_cast<quint16>(keyCode), static_cast<quint64>(flags) & kShortcutModifierMask,
                        linkTypeFromStored(row.int32(firstColumn + 2))};
}

} // namespace

// Runs one of three ways: clear the hotkey, store it under a link id, or store it under the path
// alone when no link is known. The result comes back through committed, which is true only when
// every statement ran and the commit succeeded.
void DatabaseManager::writeLinkShortcutOnQueue(const QString& linkPath, std::optional<qint64> linkId,
                                               std::optional<quint16> keyCode, std::optional<quint64> flags,
                                               LinkType linkType, bool& committed) {
    // Half a hotkey counts as none: a key code without flags, or flags without a key code, clears
    // the row. Flags of 0 are a value and are stored.
    const bool clearing = !keyCode || !flags;
    const qint64 maskedFlags = flags ? static_cast<qint64>(*flags & kShortcutModifierMask) : 0;
    // The path is looked up when the caller gives no id, so the row is tied to its link if there
    // is one. If not, linkId stays empty and the path alone identifies the row.
    if (!linkId) {
        sql::Statement find(db(), "SELECT id FROM links WHERE path = ?");
        find.bind(1, linkPath);
        if (find.next()) linkId = find.int64(0);
    }
    sql::Transaction transaction(db());
    bool ok = true;
    if (clearing) {
        // A row of this path that carries no link id belongs to the same link: clear it too.
        sql::Statement clear(db(), linkId ? "DELETE FROM link_shortcuts WHERE link_id = ? OR link_path = ?"
                                          : "DELETE FROM link_shortcuts WHERE link_path = ?");
        if (linkId)
            clear.bind(1, *linkId).bind(2, linkPath);
        else
            clear.bind(1, linkPath);
        ok = clear.run();
        if (!ok) StoreLog::failure("Error deleting link shortcut", db());
    } else if (linkId) {
        // Rows still holding this path under no (or another) link id are replaced, not kept.
        sql::Statement stale(
            db(), "DELETE FROM link_shortcuts WHERE link_path = ? AND (link_id IS NULL OR link_id <> ?)");
        ok = stale.bind(1, linkPath).bind(2, *linkId).run();
        sql::Statement update(db(), "UPDATE link_shortcuts SET link_path = ?, key_code = ?, flags = ?, "
                                    "link_type = ? WHERE link_id = ?");
        ok = ok && update.bind(1, linkPath)
                       .bindInt(2, *keyCode)
                       .bind(3, maskedFlags)
                       .bindInt(4, rawValue(linkType))
                       .bind(5, *linkId)
                       .run();
        // Updating first and inserting when nothing matched keeps an existing row and its id.
        // SQLite counts matched rows even if their values stay the same, so saving the same hotkey
        // twice adds no second row. The count belongs to the latest write and must be read before
        // another one runs.
        if (ok && sqlite3_changes(db()) == 0) {
            sql::Statement insert(db(), "INSERT INTO link_shortcuts (link_path, link_id, key_code, flags, "
                                        "link_type) VALUES (?, ?, ?, ?, ?)");
            ok = insert.bind(1, linkPath)
                     .bind(2, *linkId)
                     .bindInt(3, *keyCode)
                     .bind(4, maskedFlags)
                     .bindInt(5, rawValue(linkType))
                     .run();
        }
        if (!ok) StoreLog::failure("Error setting link shortcut", db());
    } else {
        // Without a link the path is the key, and a new row gets a NULL link id. If the link turns
        // up later, the branch above removes this row when it stores the hotkey under the id.
        sql::Statement update(
            db(), "UPDATE link_shortcuts SET key_code = ?, flags = ?, link_type = ? WHERE link_path = ?");
        ok = update.bindInt(1, *keyCode)
                 .bind(2, maskedFlags)
                 .bindInt(3, rawValue(linkType))
                 .bind(4, linkPath)
                 .run();
        if (ok && sqlite3_changes(db()) == 0) {
            sql::Statement insert(db(), "INSERT INTO link_shortcuts (link_path, link_id, key_code, flags, "
                                        "link_type) VALUES (?, ?, ?, ?, ?)");
            ok = insert.bind(1, linkPath)
                     .bindNull(2)
                     .bindInt(3, *keyCode)
                     .bind(4, maskedFlags)
                     .bindInt(5, rawValue(linkType))
                     .run();
        }
        if (!ok) StoreLog::failure("Error setting link shortcut", db());
    }
    // A failed statement skips the commit, so the removal of stale rows isn't kept without the row
    // that replaces them.
    committed = ok && transaction.commit();
}

void DatabaseManager::setLinkShortcut(const QString& linkPath, std::optional<qint64> linkId,
                                      std::optional<quint16> keyCode, std::optional<quint64> flags,
                                      LinkType linkType, std::function<void(bool stored)> completion) {
    queue_->async([=, this, completion = std::move(completion)] {
        // The running total of changed rows is compared before and after, on the same queue, so no
        // other queued write mixes in. Clearing a hotkey that isn't stored commits with a total
        // that stays equal: completion gets true, yet no notification goes out.
        const int before = sqlite3_total_changes(db());
        bool committed = false;
        writeLinkShortcutOnQueue(linkPath, linkId, keyCode, flags, linkType, committed);
        const bool changed = committed && sqlite3_total_changes(db()) > before;
        // The completion runs before the notification, so the caller learns its result before
        // listeners react.
        MainQueue::async(this, [this, committed, changed, completion] {
            if (completion) completion(committed);
            // Listeners re-register their hotkeys only after a write that took place.
            if (changed) postLinkShortcutsChanged();
        });
    });
}

// Maps link paths to hotkeys. Rows of type 3 take the path from their link's current row instead
// of the copy in the shortcut row; if that link is gone the path is NULL and the row is skipped
// below. When two rows end at the same path, the one read last wins, and the query sets no order.
QHash<QString, LinkShortcut> DatabaseManager::readLinkShortcutsOnQueue() {
    QHash<QString, LinkShortcut> shortcuts;
    sql::Statement query(db(), "SELECT CASE WHEN ls.link_type = 3 THEN l.path ELSE ls.link_path END, "
                               "ls.key_code, ls.flags, ls.link_type "
                               "FROM link_shortcuts ls LEFT JOIN links l ON ls.link_id = l.id "
                               "WHERE ls.key_code IS NOT NULL AND ls.flags IS NOT NULL");
    while (query.next()) {
        const auto path = query.text(0);
        if (!path || path->isEmpty()) continue;
        // Rows with values out of range are left out here, while getRawShortcuts still lists them.
        if (auto shortcut = shortcutFrom(query, 1)) shortcuts.insert(*path, *shortcut);
    }
    return shortcuts;
}

QHash<QString, LinkShortcut> DatabaseManager::getAllLinkShortcuts() {
    return queue_->sync([this] { return readLinkShortcutsOnQueue(); });
}

// Gives the same map as getAllLinkShortcuts without making the caller wait; the rows are read on
// the database queue while the inner capture is built.
void DatabaseManager::fetchLinkShortcuts(std::function<void(QHash<QString, LinkShortcut>)> completion) {
    queue_->async([this, completion = std::move(completion)] {
        MainQueue::async(this, [completion, shortcuts = readLinkShortcutsOnQueue()] {
            if (completion) completion(shortcuts);
        });
    });
}

// Looks up the link first, because its type decides the key: a web link is tried by link id, then
// by path, and other links by path alone. A path with no link row still gets the search by path.
std::optional<LinkShortcut> DatabaseManager::getLinkShortcut(const QString& linkPath) {
    return queue_->sync([&]() -> std::optional<LinkShortcut> {
        qint64 id = 0;
        bool isWeb = false;
        {
            sql::Statement link(db(), "SELECT id, link_type FROM links WHERE path = ?");
            link.bind(1, linkPath);
            if (link.next()) {
                id = link.int64(0);
                isWeb = link.int32(1) == rawValue(LinkType::web);
            }
        }
        if (isWeb) {
            sql::Statement byId(db(), "SELECT key_code, flags, link_type FROM link_shortcuts WHERE link_id = "
                                      "? AND key_code IS NOT NULL AND flags IS NOT NULL");
            byId.bind(1, id);
            // A row found by id settles the answer: if its values are out of range the result is
            // none, and the path isn't tried.
            if (byId.next()) return shortcutFrom(byId, 0);
        }
        sql::Statement byPath(db(), "SELECT key_code, flags, link_type FROM link_shortcuts WHERE link_path = "
                                    "? AND key_code IS NOT NULL AND flags IS NOT NULL");
        byPath.bind(1, linkPath);
        if (byPath.next()) return shortcutFrom(byPath, 0);
        return std::nullopt;
    });
}

// Includes rows whose key code or flags are NULL, which the hotkey reads filter out, so a caller
// cleaning up can see them. The first value of each entry is the row's own id, the one
// deleteLinkShortcut takes.
QList<RawShortcut> DatabaseManager::getRawShortcuts() {
    return queue_->sync([this] {
        QList<RawShortcut> rows;
        sql::Statement query(db(), "SELECT id, link_path, link_id, link_type FROM link_shortcuts");
        while (query.next()) {
            auto path = query.text(1);
            if (!path) continue;
            RawShortcut row{query.int64(0), std::move(*path), std::nullopt,
                            linkTypeFromStored(query.int32(3))};
            // A row without a link id keeps an empty linkId, so it can't be mistaken for a row
            // tied to link 0.
            if (!query.isNull(2)) row.linkId = query.int64(2);
            rows.append(std::move(row));
        }
        return rows;
    });
}

// Each pair holds the icon row's id first and its link's id second; deleteLinkIcon takes the first
// and getLinkIcon the second.
QList<QPair<qint64, qint64>> DatabaseManager::getLinkIconIds() {
    return queue_->sync([this] {
        QList<QPair<qint64, qint64>> pairs;
        sql::Statement query(db(), "SELECT id, link_id FROM link_icons");
        while (query.next())
            pairs.append({query.int64(0), query.int64(1)});
        return pairs;
    });
}

// Takes the shortcut row's id, not a link id. It posts no change notification, unlike
// setLinkShortcut.
void DatabaseManager::deleteLinkShortcut(qint64 shortcutId) {
    queue_->async([this, shortcutId] {
        sql::Statement remove(db(), "DELETE FROM link_shortcuts WHERE id = ?");
        if (!remove.bind(1, shortcutId).run()) StoreLog::failure("Error deleting link shortcut by id", db());
    });
}

void DatabaseManager::deleteLinkIcon(qint64 iconId) {
    queue_->async([this, iconId] {
        sql::Statement remove(db(), "DELETE FROM link_icons WHERE id = ?");
        if (!remove.bind(1, iconId).run()) StoreLog::failure("Error deleting link icon by id", db());
    });
}

std::optional<QByteArray> DatabaseManager::getLinkIcon(qint64 linkId) {
    return queue_->sync([&]() -> std::optional<QByteArray> {
        // A blob's length comes from its row's header: an oversized one is never read in.
        sql::Statement query(db(), "SELECT length(icon) > ?2, CASE WHEN length(icon) <= ?2 THEN icon END "
                                   "FROM link_icons WHERE link_id = ?1");
        // The numbered parameters let the limit be bound once and used twice. An icon of exactly
        // maxLinkIconBytes is returned, and one byte more sets the first column to 1 and leaves
        // the second NULL.
        query.bind(1, linkId).bind(2, maxLinkIconBytes);
        if (!query.next()) return std::nullopt;
        if (query.int64(0) != 0) {
            StoreLog::failure("A stored link icon is over the size limit; it was not loaded");
            return std::nullopt;
        }
        auto icon = query.blob(1);
        // A NULL icon makes both columns NULL: it passes the size test as 0 and ends here, so
        // missing, NULL and empty icons all give none.
        if (!icon || icon->isEmpty()) return std::nullopt;
        return icon;
    });
}

// setLinkShortcut and deletePanel both call this from a block on the main queue, so their
// listeners are reached on the main thread.
void DatabaseManager::postLinkShortcutsChanged() {
    NotificationCenter::shared().post(QStringLiteral("LinkShortcutsChanged"));
}

} // namespace vl
