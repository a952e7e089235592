// Link rows: reload, placing and inserting links, web-link edits, per-link settings, deletion.
#include "Store/DatabaseManager.h"

#include "Base/FileNameBytes.h"
#include "Base/MainQueue.h"
#include "Store/RowReaders.h"
#include "Store/Sqlite.h"
#include "Store/StoreLog.h"

#include <sqlite3.h>

namespace vl {

namespace {

// readLinkRows fetches these columns by position, 0 for id up to 13 for is_visible. A column added
// or moved here has to be matched there.
constexpr const char* kSelectLinks =
    "SELECT id, path, panel_id, order_index, link_type, title, window_state, keep_alive, is_mobile_mode, "
    "show_in_menubar, is_pinned, use_proxy, zoom, is_visible FROM links ORDER BY panel_id, order_index";

} // namespace

// Reads links sorted by panel and position. Rows without a usable path are left out and do not
// make the read fail. The optional flag ok tells a complete read from one that broke off, which
// the list alone cannot show.
QList<LinkTable> readLinkRows(sqlite3* db, bool* ok) {
    QList<LinkTable> links;
    sql::Statement query(db, kSelectLinks);
    while (query.next()) {
        auto path = query.text(1);
        if (!path) continue;
        if (filenames::holdsNul(*path)) {
            // The system would read it as another file.
            StoreLog::failure("Left out a link whose path holds a NUL byte");
            continue;
        }
        LinkTable link;
        link.id = query.int64(0);
        link.path = std::move(*path);
        link.panelId = query.int64(2);
        link.orderIndex = query.int32(3);
        link.linkType = linkTypeFromStored(query.int32(4));
        link.title = query.text(5);
        link.windowState = query.text(6);
        link.keepAlive = query.int64(7) != 0;
        link.isMobileMode = query.int64(8) != 0;
        link.showInMenuBar = query.int64(9) != 0;
        link.isPinned = query.int64(10) != 0;
        link.useProxy = query.int64(11) != 0;
        link.zoom = query.real(12);
        link.isVisible = query.int64(13) != 0;
        links.append(std::move(link));
    }
    // next() returns false at the end and on an error alike, so the result code decides whether
    // the last row was reached.
    if (ok) *ok = query.prepared() && query.resultCode() == SQLITE_DONE;
    return links;
}

namespace {

// Inserting a path that is already a link updates that row in place: it keeps its id,
// and with it its settings, icon, shortcut and gesture bindings.
constexpr const char* kUpsertLink =
    "INSERT INTO links (path, panel_id, order_index, link_type, title) VALUES (?, ?, ?, ?, ?) "
    "ON CONFLICT(path) DO UPDATE SET panel_id = excluded.panel_id, order_index = excluded.order_index, "
    "link_type = excluded.link_type, title = COALESCE(excluded.title, links.title) RETURNING id";

// Unlike kUpsertLink, this overwrites the title, proxy and menu bar columns of an existing row
// with the given values. The id stays, and with it what refers to the link.
constexpr const char* kUpsertWebLink =
    "INSERT INTO links (path, panel_id, order_index, link_type, title, use_proxy, show_in_menubar) VALUES "
    "(?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT(path) DO UPDATE SET panel_id = excluded.panel_id, order_index = excluded.order_index, "
    "link_type = excluded.link_type, title = excluded.title, use_proxy = excluded.use_proxy, "
    "show_in_menubar = excluded.show_in_menubar RETURNING id";

// Fetches the id from a RETURNING upsert, or 0 on failure. Stepping on matters to writeWebLink,
// whose statement is still alive when its transaction commits: SQLite refuses a commit while a
// write statement is unfinished.
qint64 returnedId(sql::Statement& upsert) {
    if (!upsert.next()) return 0;
    const qint64 id = upsert.int64(0);
    return upsert.run() ? id : 0; // step on to completion
}

} // namespace

// For code that is already on the queue. The list is read here but published later, by the block
// that setLinks posts to the main thread.
void DatabaseManager::loadLinksOnQueue() {
    setLinks(readLinkRows(db()));
}

// Waits for the read, not for the publishing: links_ changes when the posted main-thread block
// runs.
void DatabaseManager::loadLinks() {
    queue_->sync([this] { loadLinksOnQueue(); });
}

// Hands a fresh list to the caller without changing links_ or emitting linksChanged.
void DatabaseManager::fetchLinks(std::function<void(QList<LinkTable>)> completion) {
    queue_->async([this, completion = std::move(completion)] {
        // The capture initializer runs while the block is being built, so the rows are read on the
        // queue and just the finished list travels to the main thread.
        MainQueue::async(this, [completion, links = readLinkRows(db())] {
            if (completion) completion(links);
        });
    });
}

// links_ is assigned on the main thread, whichever thread calls, and before the signal, so that
// slots connected to it find the new list.
void DatabaseManager::setLinks(QList<LinkTable> links) {
    MainQueue::async(this, [this, links = std::move(links)] {
        links_ = links;
        emit linksChanged();
    });
}

// Adds a link at the end of the panel, or moves an existing one there, keeping its id and
// settings. It neither answers nor publishes a new list.
void DatabaseManager::addLink(const QString& path, qint64 panelId) {
    queue_->async([this, path, panelId] {
        // Links in the apps list panel all get 0. Elsewhere the new link goes behind the highest
        // position, so a maximum of 4 gives 5.
        int order = 0;
        if (panelId != kAppsListPanelId) {
            sql::Statement max(db(), "SELECT MAX(order_index) FROM links WHERE panel_id = ?");
            max.bind(1, panelId);
            if (max.next()) order = max.int32(0) + 1;
        }
        sql::Statement place(db(), "INSERT INTO links (path, panel_id, order_index) VALUES (?, ?, ?) "
                                   "ON CONFLICT(path) DO UPDATE SET panel_id = excluded.panel_id, "
                                   "order_index = excluded.order_index");
        if (!place.bind(1, path).bind(2, panelId).bindInt(3, order).run())
            StoreLog::failure("Error adding link", db());
    });
}

// Position behind the last link of the panel. Gaps are not filled: 1, 2 and 5 give 6. An empty
// panel starts at 1, which is also the answer if the query fails.
int DatabaseManager::nextLinkOrderIndexOnQueue(qint64 panelId) {
    sql::Statement max(db(), "SELECT MAX(order_index) FROM links WHERE panel_id = ?");
    max.bind(1, panelId);
    if (!max.next()) return 1;
    // MAX over no rows still yields one row, holding NULL, so an empty panel shows up here and not
    // in next().
    return max.isNull(0) ? 1 : max.int32(0) + 1;
}

// Last step of the inserts, to be called on the queue. It also runs after a failed write, in which
// case placed.id is 0 and the list shows the store unchanged.
void DatabaseManager::reloadLinksThenAnswer(PlacedCompletion completion, PlacedLink placed) {
    // Queued after the new list, so the completion sees it published.
    loadLinksOnQueue();
    MainQueue::async(this, [completion = std::move(completion), placed] {
        if (completion) completion(placed);
    });
}

// Common path of the inserts for local links. Without orderIndex the link goes to the end of the
// panel; with one it is written as given, and the other links are not shifted as placeLinkAt does.
// The failure text is kept as a bare pointer until the block runs, so it has to be a string
// literal or live as long.
void DatabaseManager::insertLink(const char* failure, const QString& path, qint64 panelId,
                                 std::optional<int> orderIndex, LinkType type, std::optional<QString> title,
                                 PlacedCompletion completion) {
    queue_->async([=, this, completion = std::move(completion)] {
        // The highest position includes the link's own row if the path is already in the panel: a
        // last link at 5 that is appended again goes to 6 and stays last.
        const int order = orderIndex.value_or(nextLinkOrderIndexOnQueue(panelId));
        sql::Statement upsert(db(), kUpsertLink);
        // Without a title the stored one is kept, through the COALESCE in kUpsertLink.
        upsert.bind(1, path).bind(2, panelId).bindInt(3, order).bindInt(4, rawValue(type)).bind(5, title);
        const qint64 id = returnedId(upsert);
        if (id == 0) StoreLog::failure(failure, db());
        reloadLinksThenAnswer(completion, {id, order});
    });
}

namespace {

// Adapts a completion that wants just the id to one that receives id and position. An empty
// completion has to stay empty: wrapped, it would pass the check in reloadLinksThenAnswer and
// throw when called.
DatabaseManager::PlacedCompletion answeringId(DatabaseManager::IdCompletion completion) {
    if (!completion) return {};
    return
        [completion = std::move(completion)](DatabaseManager::PlacedLink placed) { completion(placed.id); };
}

// Returns string literals, as insertLink uses the pointer after its caller has returned. The web
// type shares the file text here; writeWebLink logs a text of its own.
const char* insertFailure(LinkType type) {
    switch (type) {
    case LinkType::application:
        return "Error inserting app link";
    case LinkType::folder:
        return "Error inserting folder link";
    case LinkType::file:
    case LinkType::web:
        break;
    }
    return "Error inserting file link";
}

} // namespace

void DatabaseManager::insertAppLink(const QString& path, qint64 panelId, int orderIndex,
                                    std::optional<QString> title, IdCompletion completion) {
    insertLink(insertFailure(LinkType::application), path, panelId, orderIndex, LinkType::application,
               std::move(title), answeringId(std::move(completion)));
}

void DatabaseManager::insertFolderLink(const QString& path, qint64 panelId, int orderIndex,
                                       std::optional<QString> title, IdCompletion completion) {
    insertLink(insertFailure(LinkType::folder), path, panelId, orderIndex, LinkType::folder, std::move(title),
               answeringId(std::move(completion)));
}

void DatabaseManager::insertFileLink(const QString& path, qint64 panelId, int orderIndex,
                                     std::optional<QString> title, IdCompletion completion) {
    insertLink(insertFailure(LinkType::file), path, panelId, orderIndex, LinkType::file, std::move(title),
               answeringId(std::move(completion)));
}

// Takes the type from the caller and may leave the position open. The completion therefore gets
// the position along with the id, since the caller may not know where the link ended up.
void DatabaseManager::insertLocalLink(const QString& path, qint64 panelId, std::optional<int> orderIndex,
                                      LinkType type, std::optional<QString> title,
                                      PlacedCompletion completion) {
    insertLink(insertFailure(type), path, panelId, orderIndex, type, std::move(title), std::move(completion));
}

void DatabaseManager::insertWebLink(const QString& address, qint64 panelId, int orderIndex,
                                    const QString& title, bool useProxy, bool showInMenuBar,
                                    std::optional<QByteArray> icon, IdCompletion completion) {
    writeWebLink(address, panelId, orderIndex, title, useProxy, showInMenuBar, std::move(icon),
                 answeringId(std::move(completion)));
}

// Passes no position, so writeWebLink picks the one behind the last link and reports it in the
// answer.
void DatabaseManager::appendWebLink(const QString& address, qint64 panelId, const QString& title,
                                    bool useProxy, bool showInMenuBar, std::optional<QByteArray> icon,
                                    PlacedCompletion completion) {
    writeWebLink(address, panelId, std::nullopt, title, useProxy, showInMenuBar, std::move(icon),
                 std::move(completion));
}

// Writes the link and its icon in one transaction, so a failing icon takes the new link back with
// it. Without an icon a stored one is left alone, whereas updateWebLink removes it.
void DatabaseManager::writeWebLink(const QString& address, qint64 panelId, std::optional<int> orderIndex,
                                   const QString& title, bool useProxy, bool showInMenuBar,
                                   std::optional<QByteArray> icon, PlacedCompletion completion) {
    queue_->async([=, this, completion = std::move(completion)] {
        qint64 id = 0;
        const int order = orderIndex.value_or(nextLinkOrderIndexOnQueue(panelId));
        {
            sql::Transaction transaction(db());
            sql::Statement upsert(db(), kUpsertWebLink);
            upsert.bind(1, address)
                .bind(2, panelId)
                .bindInt(3, order)
                .bindInt(4, rawValue(LinkType::web))
                .bind(5, title);
            upsert.bindBool(6, useProxy).bindBool(7, showInMenuBar);
            id = returnedId(upsert);
            bool ok = id > 0;
            if (ok && icon) {
                sql::Statement storeIcon(db(),
                                         "INSERT OR REPLACE INTO link_icons (link_id, icon) VALUES (?, ?)");
                ok = storeIcon.bind(1, id).bindBlob(2, *icon).run();
            }
            if (!ok || !transaction.commit()) {
                StoreLog::failure("Error inserting web link", db());
                // The upsert may have returned an id before a later step failed; clearing it keeps
                // the answer from naming a row that was not stored.
                id = 0;
            }
        }
        // Placed after the transaction's scope, so the reload reads what was really stored.
        reloadLinksThenAnswer(completion, {id, order});
    });
}

// Changes a web link in place. The row is found by its old address and then addressed by id, so
// whatever refers to the id survives the change of address. An unknown old address is answered
// with false and nothing is written.
void DatabaseManager::updateWebLink(const QString& oldAddress, const QString& newAddress,
                                    const QString& title, bool useProxy, bool showInMenuBar,
                                    std::optional<QByteArray> icon, std::function<void(bool)> completion) {
    queue_->async([=, this, completion = std::move(completion)] {
        qint64 id = 0;
        {
            sql::Statement find(db(), "SELECT id FROM links WHERE path = ?");
            find.bind(1, oldAddress);
            if (find.next()) id = find.int64(0);
        }
        if (id == 0) {
            MainQueue::async(this, [completion] {
                if (completion) completion(false);
            });
            return;
        }
        // Declared outside the transaction's scope because the main-thread block below needs both
        // results after the commit.
        bool hasShortcut = false;
        bool ok = false;
        {
            // All or nothing: an address already taken leaves the link, its shortcut and icon as they were.
            sql::Transaction transaction(db());
            {
                sql::Statement count(db(), "SELECT COUNT(*) FROM link_shortcuts WHERE link_id = ?");
                count.bind(1, id);
                hasShortcut = count.next() && count.int64(0) > 0;
            }
            sql::Statement update(
                db(),
                "UPDATE links SET path = ?, title = ?, use_proxy = ?, show_in_menubar = ? WHERE id = ?");
            ok = update.bind(1, newAddress)
                     .bind(2, title)
                     .bindBool(3, useProxy)
                     .bindBool(4, showInMenuBar)
                     .bind(5, id)
                     .run();
            // Shortcut rows carry their own copy of the address, which has to follow the link's.
            if (ok && hasShortcut) {
                sql::Statement move(db(), "UPDATE link_shortcuts SET link_path = ? WHERE link_id = ?");
                ok = move.bind(1, newAddress).bind(2, id).run();
            }
            // The icon is taken as the full new state: a given one is stored, and none means that
            // the stored one is deleted.
            if (ok && icon) {
                sql::Statement updateIcon(db(), "UPDATE link_icons SET icon = ? WHERE link_id = ?");
                ok = updateIcon.bindBlob(1, *icon).bind(2, id).run();
                // No changed row means the link had no icon yet, so one is inserted.
                // sqlite3_changes reports on the latest write, so it has to be read before another
                // one runs.
                if (ok && sqlite3_changes(db()) == 0) {
                    sql::Statement insertIcon(db(), "INSERT INTO link_icons (link_id, icon) VALUES (?, ?)");
                    ok = insertIcon.bind(1, id).bindBlob(2, *icon).run();
                }
            } else if (ok) {
                sql::Statement removeIcon(db(), "DELETE FROM link_icons WHERE link_id = ?");
                ok = removeIcon.bind(1, id).run();
            }
            ok = ok && transaction.commit();
        }
        if (!ok) StoreLog::failure("Error updating web link", db());
        // List and shortcuts are refreshed after a success alone, while the completion is answered
        // either way. Shortcut listeners are told if the link has a shortcut, as its stored
        // address was rewritten.
        MainQueue::async(this, [this, ok, hasShortcut, completion] {
            if (ok) {
                loadLinks();
                if (hasShortcut) postLinkShortcutsChanged();
            }
            if (completion) completion(ok);
        });
    });
}

// Gives a web link an icon without overwriting one that is there, unless that one equals
// `replacing`. If the caller passes A to be replaced by B but C has been stored meanwhile, C stays
// and the answer is false.
void DatabaseManager::addWebLinkIcon(const QString& address, const QByteArray& icon,
                                     const std::optional<QByteArray>& replacing,
                                     std::function<void(bool stored)> completion) {
    queue_->async([=, this, completion = std::move(completion)] {
        // Selecting from links makes the insert do nothing if the address is unknown or belongs to
        // a link of another type.
        sql::Statement insert(db(), "INSERT OR IGNORE INTO link_icons (link_id, icon) "
                                    "SELECT id, ? FROM links WHERE path = ? AND link_type = ?");
        bool ok = insert.bindBlob(1, icon).bind(2, address).bindInt(3, rawValue(LinkType::web)).run();
        // An ignored or empty insert still runs without error, so the count of changed rows
        // decides whether the icon was stored.
        ok = ok && sqlite3_changes(db()) > 0;
        if (!ok && replacing) {
            // The old icon is compared in the same statement that writes the new one, so no other
            // write can slip in between.
            sql::Statement replace(db(), "UPDATE link_icons SET icon = ? WHERE icon = ? AND link_id = "
                                         "(SELECT id FROM links WHERE path = ? AND link_type = ?)");
            ok = replace.bindBlob(1, icon)
                     .bindBlob(2, *replacing)
                     .bind(3, address)
                     .bindInt(4, rawValue(LinkType::web))
                     .run();
            ok = ok && sqlite3_changes(db()) > 0;
        }
        MainQueue::async(this, [completion, ok] {
            if (completion) completion(ok);
        });
    });
}

// Returns once the write has run, which is why the block may capture by reference. The panel is
// part of the match, so a link that has moved to another panel keeps its position there.
void DatabaseManager::updateLinkOrder(const QString& path, qint64 panelId, int orderIndex) {
    queue_->sync([&] {
        sql::Statement update(db(), "UPDATE links SET order_index = ? WHERE path = ? AND panel_id = ?");
        update.bindInt(1, orderIndex).bind(2, path).bind(3, panelId).run();
    });
}

// Stores a set of new positions together or not at all. A change whose path is no longer in the
// given panel matches no row and does not count as a failure; an empty list is an empty
// transaction.
void DatabaseManager::updateLinkOrders(const QList<LinkOrderChange>& changes,
                                       std::function<void(bool stored)> completion) {
    queue_->async([this, changes, completion = std::move(completion)] {
        sql::Transaction transaction(db());
        sql::Statement update(db(), "UPDATE links SET order_index = ? WHERE path = ? AND panel_id = ?");
        bool ok = transaction.active();
        for (const LinkOrderChange& change : changes) {
            // run() stands left of the &&, so the remaining changes are still executed after a
            // failure. The flag stays false from then on, and the commit is skipped.
            ok = update.bindInt(1, static_cast<int>(change.orderIndex))
                     .bind(2, change.path)
                     .bind(3, change.panelId)
                     .run() &&
                 ok;
            // The one prepared statement serves all changes, and SQLite accepts new bindings on a
            // used statement after a reset.
            update.reset();
        }
        if (!ok || !transaction.commit()) {
            StoreLog::failure("Error reordering links", db());
            ok = false;
        }
        if (completion) MainQueue::async(this, [completion, ok] { completion(ok); });
    });
}

// Passes false for reload, so this write does not publish a new list.
void DatabaseManager::updateLinkVisibility(const QString& path, bool visible) {
    updateLinkSetting(
        "UPDATE links SET is_visible = ? WHERE path = ?", "Error updating link visibility", path,
        [visible](sql::Statement& s) { s.bindBool(1, visible); }, false);
}

// Shared by the setters for a single column. The statement must take the value as parameter 1 and
// the path as 2. The block runs after the caller has returned, so bindValue must capture by value,
// and both texts have to be literals or live as long.
void DatabaseManager::updateLinkSetting(const char* statement, const char* failure, const QString& path,
                                        const std::function<void(sql::Statement&)>& bindValue, bool reload) {
    queue_->async([=, this] {
        sql::Statement update(db(), statement);
        bindValue(update);
        update.bind(2, path);
        // A null failure text turns the logging off. A path that is not a link changes no row and
        // counts as success.
        if (!update.run() && failure) StoreLog::failure(failure, db());
        // Runs after a failed write too, so the published list goes back to what is stored.
        if (reload) loadLinksOnQueue(); // publishes on the main thread
    });
}

void DatabaseManager::updateLinkTitle(const QString& path, std::optional<QString> title) {
    updateLinkSetting(
        "UPDATE links SET title = ? WHERE path = ?", "Error updating link title", path,
        [title](sql::Statement& s) { s.bind(1, title); }, true);
}

void DatabaseManager::updateLinkWindowState(const QString& path, std::optional<QString> windowState) {
    updateLinkSetting(
        "UPDATE links SET window_state = ? WHERE path = ?", "Error updating link window state", path,
        [windowState](sql::Statement& s) { s.bind(1, windowState); }, true);
}

void DatabaseManager::updateLinkKeepAlive(const QString& path, bool keepAlive) {
    updateLinkSetting(
        "UPDATE links SET keep_alive = ? WHERE path = ?", "Error updating link keep_alive", path,
        [keepAlive](sql::Statement& s) { s.bindBool(1, keepAlive); }, true);
}

void DatabaseManager::updateLinkMobileMode(const QString& path, bool mobileMode) {
    updateLinkSetting(
        "UPDATE links SET is_mobile_mode = ? WHERE path = ?", "Error updating link is_mobile_mode", path,
        [mobileMode](sql::Statement& s) { s.bindBool(1, mobileMode); }, true);
}

void DatabaseManager::updateLinkShowInMenuBar(const QString& path, bool showInMenuBar) {
    updateLinkSetting(
        "UPDATE links SET show_in_menubar = ? WHERE path = ?", "Error updating link show_in_menubar", path,
        [showInMenuBar](sql::Statement& s) { s.bindBool(1, showInMenuBar); }, true);
}

void DatabaseManager::updateLinkPinned(const QString& path, bool pinned) {
    updateLinkSetting(
        "UPDATE links SET is_pinned = ? WHERE path = ?", "Error updating link is_pinned", path,
        [pinned](sql::Statement& s) { s.bindBool(1, pinned); }, true);
}

// Like the visibility, the zoom is stored without a reload, so linksChanged is not emitted for it.
void DatabaseManager::updateLinkZoom(const QString& path, double zoom) {
    updateLinkSetting(
        "UPDATE links SET zoom = ? WHERE path = ?", "Error updating link zoom", path,
        [zoom](sql::Statement& s) { s.bind(1, zoom); }, false);
}

// Deletes a link and the rows that hang on it. It returns false at the first failure with earlier
// deletes already made, so callers wrap it in a transaction and commit on true alone. The path may
// be left out and is then looked up by id.
bool DatabaseManager::deleteLinkRowsOnQueue(qint64 linkId, std::optional<QString> path) {
    if (!path) {
        sql::Statement find(db(), "SELECT path FROM links WHERE id = ?");
        find.bind(1, linkId);
        if (find.next()) path = find.text(0);
    }
    if (path) {
        // Matching on the path as well catches shortcuts that carry the link's path but not its
        // id.
        sql::Statement shortcuts(db(), "DELETE FROM link_shortcuts WHERE link_id = ? OR link_path = ?");
        if (!shortcuts.bind(1, linkId).bind(2, *path).run()) return false;
    } else {
        // Reached if no path was found for the id, for instance because the link row is already
        // gone; the id is then all there is to match on.
        sql::Statement shortcuts(db(), "DELETE FROM link_shortcuts WHERE link_id = ?");
        if (!shortcuts.bind(1, linkId).run()) return false;
    }
    // The link row goes last, after the rows that refer to it. Each statement takes the link id as
    // its one parameter, so a further dependent table can be added before the last entry.
    for (const char* statement :
         {"DELETE FROM link_icons WHERE link_id = ?", "DELETE FROM swift_mouse_links WHERE link_id = ?",
          "DELETE FROM swift_keyboard_links WHERE link_id = ?", "DELETE FROM links WHERE id = ?"}) {
        sql::Statement remove(db(), statement);
        if (!remove.bind(1, linkId).run()) return false;
    }
    return true;
}

// Deletes by id and then tells shortcut listeners, whether or not the delete succeeded. The notice
// is posted after the transaction's scope has closed, so listeners do not run ahead of its
// outcome.
void DatabaseManager::deleteLink(qint64 linkId) {
    queue_->async([this, linkId] {
        {
            sql::Transaction transaction(db());
            if (!deleteLinkRowsOnQueue(linkId, std::nullopt) || !transaction.commit())
                StoreLog::failure("Error deleting link", db());
        }
        MainQueue::async(this, [this] { postLinkShortcutsChanged(); });
    });
}

// Finds the id first, because icons and gestures are tied to the link by id and could not be
// reached through the path.
void DatabaseManager::deleteLinkByPath(const QString& path) {
    queue_->async([this, path] {
        {
            sql::Transaction transaction(db());
            qint64 id = 0;
            {
                sql::Statement find(db(), "SELECT id FROM links WHERE path = ?");
                find.bind(1, path);
                if (find.next()) id = find.int64(0);
            }
            bool ok = false;
            if (id != 0) {
                ok = deleteLinkRowsOnQueue(id, path);
            } else {
                // Without an id there are no dependent rows to look for. For an unknown path this
                // matches nothing and succeeds, so no error is logged.
                sql::Statement remove(db(), "DELETE FROM links WHERE path = ?");
                ok = remove.bind(1, path).run();
            }
            if (!ok || !transaction.commit()) StoreLog::failure("Error deleting link", db());
        }
        MainQueue::async(this, [this] { postLinkShortcutsChanged(); });
    });
}

} // namespace vl
