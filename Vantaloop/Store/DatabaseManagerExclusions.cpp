// Exclusion lists (Focus, mouse gestures) and gesture bindings of links.
#include "Store/DatabaseManager.h"

#include "Store/Sqlite.h"
#include "Store/StoreLog.h"

namespace vl {

namespace {

// SQL and log texts of one exclusion list, so that the same helpers serve both tables. The helpers
// bind and read by number, which makes the order part of the contract: `read` yields title, bundle
// id and enabled flag, `find` and `disable` take the bundle id, `enable` and `insert` take the
// title and then the bundle id.
struct ExclusionTable {
    const char* read;
    const char* find;
    const char* enable;
    const char* insert;
    const char* disable;
    const char* enableFailure;
    const char* insertFailure;
    const char* disableFailure;
};

// Rows added within one second share created_at; the id keeps them in order of addition.
constexpr ExclusionTable kFocusExclude{
    "SELECT title, bundle_id, is_enabled FROM focus_exclude ORDER BY created_at ASC, id ASC",
    "SELECT id FROM focus_exclude WHERE bundle_id = ?",
    "UPDATE focus_exclude SET is_enabled = 1, title = ? WHERE bundle_id = ?",
    "INSERT INTO focus_exclude (title, bundle_id, is_enabled) VALUES (?, ?, 1)",
    "UPDATE focus_exclude SET is_enabled = 0 WHERE bundle_id = ?",
    "Error enabling focus excluded app",
    "Error inserting focus excluded app",
    "Error disabling focus excluded app",
};

constexpr ExclusionTable kSwiftMouseExclude{
    "SELECT title, bundle_id, is_enabled FROM swift_mouse_exclude ORDER BY created_at ASC, id ASC",
    "SELECT id FROM swift_mouse_exclude WHERE bundle_id = ?",
    "UPDATE swift_mouse_exclude SET is_enabled = 1, title = ? WHERE bundle_id = ?",
    "INSERT INTO swift_mouse_exclude (title, bundle_id, is_enabled) VALUES (?, ?, 1)",
    "UPDATE swift_mouse_exclude SET is_enabled = 0 WHERE bundle_id = ?",
    "Error enabling swift mouse excluded app",
    "Error inserting swift mouse excluded app",
    "Error disabling swift mouse excluded app",
};

// The same idea for gesture bindings. Mind the differing order: `update` takes the text first and
// the link id second, `insert` the link id first and the text second.
struct GestureTable {
    const char* read;
    const char* find;
    const char* update;
    const char* insert;
    const char* remove;
    const char* updateFailure;
    const char* insertFailure;
    const char* removeFailure;
};

constexpr GestureTable kSwiftMouseLinks{
    "SELECT link_id, gesture FROM swift_mouse_links",
    "SELECT id FROM swift_mouse_links WHERE link_id = ?",
    "UPDATE swift_mouse_links SET gesture = ? WHERE link_id = ?",
    "INSERT INTO swift_mouse_links (link_id, gesture) VALUES (?, ?)",
    "DELETE FROM swift_mouse_links WHERE link_id = ?",
    "Error updating swift mouse link",
    "Error inserting swift mouse link",
    "Error deleting swift mouse link",
};

// The text column is named differently from the one in the mouse table, which the helpers never
// notice, as they go by position.
constexpr GestureTable kSwiftKeyboardLinks{
    "SELECT link_id, shortcut FROM swift_keyboard_links",
    "SELECT id FROM swift_keyboard_links WHERE link_id = ?",
    "UPDATE swift_keyboard_links SET shortcut = ? WHERE link_id = ?",
    "INSERT INTO swift_keyboard_links (link_id, shortcut) VALUES (?, ?)",
    "DELETE FROM swift_keyboard_links WHERE link_id = ?",
    "Error updating swift keyboard link",
    "Error inserting swift keyboard link",
    "Error deleting swift keyboard link",
};

// Rows of an exclusion table as (title, bundle id, enabled); rows missing either text are left out.
template <typename Entry, typename Make>
QList<Entry> readExclusions(sqlite3* db, const ExclusionTable& table, Make make) {
    QList<Entry> entries;
    sql::Statement query(db, table.read);
    while (query.next()) {
        auto title = query.text(0);
        auto bundleId = query.text(1);
        // Both texts are checked before either is moved out. Disabled rows are returned as well,
        // with the flag false, so callers must look at it.
        if (title && bundleId)
            entries.append(make(std::move(*title), std::move(*bundleId), query.int64(2) != 0));
    }
    return entries;
}

// Must run on the queue, where no other queued write can come between the lookup and the write.
// Adding, removing and adding the same bundle id again inserts a row, sets is_enabled to 0, then
// finds that row and sets it to 1 with the new title. As created_at and id are untouched, the app
// returns to its old place in the list.
void addExclusion(sqlite3* db, const ExclusionTable& table, const QString& title, const QString& bundleId) {
    sql::Statement find(db, table.find);
    find.bind(1, bundleId);
    if (find.next()) {
        sql::Statement enable(db, table.enable);
        if (!enable.bind(1, title).bind(2, bundleId).run()) StoreLog::failure(table.enableFailure, db);
        return;
    }
    sql::Statement insert(db, table.insert);
    if (!insert.bind(1, title).bind(2, bundleId).run()) StoreLog::failure(table.insertFailure, db);
}

// Looks up first, then updates or inserts: for link 7, setting "a" inserts (7, "a"), and setting
// "b" later changes that row to (7, "b").
void setGesture(sqlite3* db, const GestureTable& table, qint64 linkId, const QString& text) {
    sql::Statement find(db, table.find);
    find.bind(1, linkId);
    if (find.next()) {
        sql::Statement update(db, table.update);
        if (!update.bind(1, text).bind(2, linkId).run()) StoreLog::failure(table.updateFailure, db);
        return;
    }
    sql::Statement insert(db, table.insert);
    if (!insert.bind(1, linkId).bind(2, text).run()) StoreLog::failure(table.insertFailure, db);
}

} // namespace

// The block runs after the caller has returned. `statement` and `failure` are kept as bare
// pointers and need static text, and `bind` must capture its values by copy.
void DatabaseManager::queueWrite(const char* statement, const char* failure,
                                 std::function<void(sql::Statement&)> bind) {
    queue_->async([this, statement, failure, bind = std::move(bind)] {
        // The connection is asked for inside the block, since closeFile() may have run after the
        // write was queued.
        sql::Statement write(db(), statement);
        bind(write);
        if (!write.run()) StoreLog::failure(failure, db());
    });
}

// Waits its turn on the serial queue, so additions and removals queued before this call have
// already run.
QList<FocusExcludeApp> DatabaseManager::getFocusExcludedApps() {
    return queue_->sync([this] {
        return readExclusions<FocusExcludeApp>(
            db(), kFocusExclude, [](QString title, QString bundleId, bool enabled) {
                // The id is made anew at each read and identifies an entry only within the
                // returned list. Across reads, compare bundle ids.
                return FocusExcludeApp{QUuid::createUuid(), std::move(title), std::move(bundleId), enabled};
            });
    });
}

void DatabaseManager::addFocusExcludedApp(const QString& title, const QString& bundleId) {
    queue_->async([=, this] { addExclusion(db(), kFocusExclude, title, bundleId); });
}

// Switches the row off instead of deleting it, so a later add finds it again.
void DatabaseManager::removeFocusExcludedApp(const QString& bundleId) {
    queueWrite(kFocusExclude.disable, kFocusExclude.disableFailure,
               [bundleId](sql::Statement& s) { s.bind(1, bundleId); });
}

bool DatabaseManager::isFocusExcludeEmpty() {
    return queue_->sync([this] {
        // Disabled rows count too: after one app is added and removed the count is still 1 and the
        // answer false. COUNT(*) yields a row even for an empty table, so getting no row means the
        // query did not run, which is answered as empty.
        sql::Statement count(db(), "SELECT COUNT(*) FROM focus_exclude");
        return !count.next() || count.int64(0) == 0;
    });
}

QList<SwiftMouseExcludeApp> DatabaseManager::getSwiftMouseExcludedApps() {
    return queue_->sync([this] {
        return readExclusions<SwiftMouseExcludeApp>(
            db(), kSwiftMouseExclude, [](QString title, QString bundleId, bool enabled) {
                return SwiftMouseExcludeApp{std::move(title), std::move(bundleId), enabled};
            });
    });
}

void DatabaseManager::addSwiftMouseExcludedApp(const QString& title, const QString& bundleId) {
    queue_->async([=, this] { addExclusion(db(), kSwiftMouseExclude, title, bundleId); });
}

void DatabaseManager::removeSwiftMouseExcludedApp(const QString& bundleId) {
    queueWrite(kSwiftMouseExclude.disable, kSwiftMouseExclude.disableFailure,
               [bundleId](sql::Statement& s) { s.bind(1, bundleId); });
}

// Does no dispatching of its own, so callers wrap it in the queue's sync. Rows with a NULL text
// are left out, and should a link id occur twice, the row read last wins.
QHash<qint64, QString> DatabaseManager::readLinkIdTextMap(const char* statement) {
    QHash<qint64, QString> map;
    sql::Statement query(db(), statement);
    while (query.next())
        if (auto text = query.text(1)) map.insert(query.int64(0), *text);
    return map;
}

QHash<qint64, QString> DatabaseManager::getSwiftMouseLinks() {
    return queue_->sync([this] { return readLinkIdTextMap(kSwiftMouseLinks.read); });
}

void DatabaseManager::setSwiftMouseLink(qint64 linkId, const QString& gesture) {
    queue_->async([=, this] { setGesture(db(), kSwiftMouseLinks, linkId, gesture); });
}

// Deletes the row outright, unlike the exclusion lists, so the link no longer appears as a key in
// the map.
void DatabaseManager::deleteSwiftMouseLink(qint64 linkId) {
    queueWrite(kSwiftMouseLinks.remove, kSwiftMouseLinks.removeFailure,
               [linkId](sql::Statement& s) { s.bind(1, linkId); });
}

QHash<qint64, QString> DatabaseManager::getSwiftKeyboardLinks() {
    return queue_->sync([this] { return readLinkIdTextMap(kSwiftKeyboardLinks.read); });
}

// Independent of the mouse binding: a link can hold one of each, and setting or deleting one
// leaves the other alone.
void DatabaseManager::setSwiftKeyboardLink(qint64 linkId, const QString& shortcut) {
    queue_->async([=, this] { setGesture(db(), kSwiftKeyboardLinks, linkId, shortcut); });
}

void DatabaseManager::deleteSwiftKeyboardLink(qint64 linkId) {
    queueWrite(kSwiftKeyboardLinks.remove, kSwiftKeyboardLinks.removeFailure,
               [linkId](sql::Statement& s) { s.bind(1, linkId); });
}

} // namespace vl
