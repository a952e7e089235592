/*
 * Brings a SQLite database to the current table layout. Missing tables are created first; as
 * CREATE TABLE IF NOT EXISTS leaves an existing table untouched, the migration then adds, renames
 * or drops columns where a table differs. Each migration step decides from the column names the
 * table reports, so a database that already has the layout is left unchanged. createAndMigrate
 * runs both stages in one transaction, and a statement that fails does not stop the ones after it.
 */
#include "Store/Schema.h"

#include "Store/Sqlite.h"
#include "Store/StoreLog.h"

#include <QSet>
#include <QString>

namespace vl::Schema {

namespace {

struct TableDefinition {
    const char* sql;
    const char* failure;
};

// A column added to a definition here reaches new tables only. Existing tables need a matching
// step in the migration, with the same type and default.
constexpr TableDefinition kTables[] = {
    {"CREATE TABLE IF NOT EXISTS panels ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "name TEXT NOT NULL, "
     "is_sub BOOLEAN NOT NULL DEFAULT 0, "
     "parent_id INTEGER, "
     "order_index INTEGER NOT NULL, "
     "panel_width REAL, "
     "is_visible BOOLEAN NOT NULL DEFAULT 1, "
     "FOREIGN KEY (parent_id) REFERENCES panels (id))",
     "Error creating panels table"},
    {"CREATE TABLE IF NOT EXISTS links ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "path TEXT NOT NULL UNIQUE, "
     "panel_id INTEGER NOT NULL DEFAULT -1, "
     "order_index INTEGER NOT NULL, "
     "link_type INTEGER NOT NULL DEFAULT 0, "
     "title TEXT, "
     "window_state TEXT, "
     "keep_alive BOOLEAN NOT NULL DEFAULT 0, "
     "is_mobile_mode BOOLEAN NOT NULL DEFAULT 0, "
     "show_in_menubar BOOLEAN NOT NULL DEFAULT 0, "
     "is_pinned BOOLEAN NOT NULL DEFAULT 0, "
     "use_proxy BOOLEAN NOT NULL DEFAULT 0, "
     "zoom REAL NOT NULL DEFAULT 1.0, "
     "is_visible BOOLEAN NOT NULL DEFAULT 1, "
     "FOREIGN KEY (panel_id) REFERENCES panels (id))",
     "Error creating links table"},
    {"CREATE TABLE IF NOT EXISTS link_shortcuts ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "link_path TEXT NOT NULL UNIQUE, "
     "link_id INTEGER UNIQUE, "
     "link_type INTEGER NOT NULL DEFAULT 0, "
     "key_code INTEGER NOT NULL, "
     "flags INTEGER NOT NULL, "
     "FOREIGN KEY (link_path) REFERENCES links (path) ON DELETE CASCADE)",
     "Error creating link_shortcuts table"},
    {"CREATE TABLE IF NOT EXISTS link_icons ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "link_id INTEGER UNIQUE, "
     "icon BLOB, "
     "FOREIGN KEY (link_id) REFERENCES links (id) ON DELETE CASCADE)",
     "Error creating link_icons table"},
    {"CREATE TABLE IF NOT EXISTS focus_exclude ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "title TEXT NOT NULL, "
     "bundle_id TEXT NOT NULL UNIQUE, "
     "is_enabled BOOLEAN NOT NULL DEFAULT 1, "
     "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
     "Error creating focus_exclude table"},
    {"CREATE TABLE IF NOT EXISTS swift_mouse_exclude ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "title TEXT NOT NULL, "
     "bundle_id TEXT NOT NULL UNIQUE, "
     "is_enabled BOOLEAN NOT NULL DEFAULT 1, "
     "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
     "Error creating swift_mouse_exclude table"},
    {"CREATE TABLE IF NOT EXISTS swift_mouse_links ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "link_id INTEGER UNIQUE, "
     "gesture TEXT NOT NULL, "
     "FOREIGN KEY (link_id) REFERENCES links (id) ON DELETE CASCADE)",
     "Error creating swift_mouse_links table"},
    {"CREATE TABLE IF NOT EXISTS swift_keyboard_links ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "link_id INTEGER UNIQUE, "
     "shortcut TEXT NOT NULL, "
     "FOREIGN KEY (link_id) REFERENCES links (id) ON DELETE CASCADE)",
     "Error creating swift_keyboard_links table"},
    {"CREATE TABLE IF NOT EXISTS spaces ("
     "id INTEGER PRIMARY KEY AUTOINCREMENT, "
     "name TEXT NOT NULL, "
     "order_index INTEGER NOT NULL DEFAULT 0, "
     "focus INTEGER NOT NULL DEFAULT 0, "
     "version INTEGER NOT NULL DEFAULT 1, "
     "screens TEXT, "
     "windows TEXT)",
     "Error creating spaces table"},
};

// The column names a table describes; empty when it cannot be read or lists none.
// The PRAGMA texts are fixed per table, never built from a value.
QSet<QString> columnsOf(sqlite3* db, const char* tableInfoSql) {
    QSet<QString> names;
    sql::Statement info(db, tableInfoSql);
    // Column 1 of a table_info row is the column's name; column 0 is its number.
    while (info.next())
        if (auto name = info.text(1)) names.insert(*name);
    return names;
}

// The name in column decides whether sql runs, so it must be the very column that the statement
// adds. If they differed, the statement would be tried again at each migration.
struct ColumnAddition {
    const char* column;
    const char* sql;
};

// SQLite adds a NOT NULL column only with a default that is not null, and existing rows then read
// that default. A zoom column added here therefore gives every existing link 1.0.
constexpr ColumnAddition kLinkAdditions[] = {
    {"window_state", "ALTER TABLE links ADD COLUMN window_state TEXT"},
    {"keep_alive", "ALTER TABLE links ADD COLUMN keep_alive BOOLEAN NOT NULL DEFAULT 0"},
    {"is_mobile_mode", "ALTER TABLE links ADD COLUMN is_mobile_mode BOOLEAN NOT NULL DEFAULT 0"},
    {"show_in_menubar", "ALTER TABLE links ADD COLUMN show_in_menubar BOOLEAN NOT NULL DEFAULT 0"},
    {"is_pinned", "ALTER TABLE links ADD COLUMN is_pinned BOOLEAN NOT NULL DEFAULT 0"},
    {"use_proxy", "ALTER TABLE links ADD COLUMN use_proxy BOOLEAN NOT NULL DEFAULT 0"},
    {"zoom", "ALTER TABLE links ADD COLUMN zoom REAL NOT NULL DEFAULT 1.0"},
    {"is_visible", "ALTER TABLE links ADD COLUMN is_visible BOOLEAN NOT NULL DEFAULT 1"},
};

void migrateLinks(sqlite3* db) {
    const QSet<QString> columns = columnsOf(db, "PRAGMA table_info(links)");
    // With no column names to go by, every addition is simply tried. A column that is already
    // there makes its own statement fail and leaves the table as it was.
    if (columns.isEmpty()) {
        sql::exec(db, "ALTER TABLE links ADD COLUMN title TEXT");
        for (const auto& addition : kLinkAdditions)
            sql::exec(db, addition.sql);
        return;
    }
    if (!columns.contains(QStringLiteral("title"))) {
        // Renaming keeps the names already stored, whereas adding a fresh title column would leave
        // them behind in custom_name. If title exists already, custom_name is not touched.
        if (columns.contains(QStringLiteral("custom_name")))
            sql::exec(db, "ALTER TABLE links RENAME COLUMN custom_name TO title");
        else
            sql::exec(db, "ALTER TABLE links ADD COLUMN title TEXT");
    }
    // The names were read before the title step, but they still hold for these columns, as that
    // step changes only title and custom_name.
    for (const auto& addition : kLinkAdditions)
        if (!columns.contains(QLatin1String(addition.column))) sql::exec(db, addition.sql);
}

void migratePanels(sqlite3* db) {
    // An unreadable description also counts as lacking the column, so the addition is tried then
    // too.
    if (!columnsOf(db, "PRAGMA table_info(panels)").contains(QStringLiteral("is_visible")))
        sql::exec(db, "ALTER TABLE panels ADD COLUMN is_visible BOOLEAN NOT NULL DEFAULT 1");
}

void migrateLinkShortcuts(sqlite3* db) {
    // Returning here also keeps the fill below from running again over links already recorded.
    if (columnsOf(db, "PRAGMA table_info(link_shortcuts)").contains(QStringLiteral("link_id"))) return;
    // SQLite cannot add a UNIQUE column with ALTER TABLE, so link_id comes without the constraint
    // it has in a newly created table. The ids are filled in only if the column was added. Since
    // links.path is unique, each shortcut finds one link at most, and one whose path matches no
    // link gets NULL.
    if (sql::exec(db, "ALTER TABLE link_shortcuts ADD COLUMN link_id INTEGER"))
        sql::exec(db, "UPDATE link_shortcuts SET link_id = (SELECT id FROM links WHERE links.path = "
                      "link_shortcuts.link_path)");
}

void migrateSpaces(sqlite3* db) {
    const QSet<QString> columns = columnsOf(db, "PRAGMA table_info(spaces)");
    const bool described = !columns.isEmpty();
    const bool hasIsFocus = columns.contains(QStringLiteral("is_focus"));
    if (!columns.contains(QStringLiteral("version")))
        sql::exec(db, "ALTER TABLE spaces ADD COLUMN version INTEGER NOT NULL DEFAULT 1");
    // Where focus exists it is the value that counts, so a leftover is_focus is dropped without
    // being copied.
    if (columns.contains(QStringLiteral("focus"))) {
        if (hasIsFocus) sql::exec(db, "ALTER TABLE spaces DROP COLUMN is_focus");
        return;
    }
    // The old flag must be copied before its column is dropped. An is_focus of 1 becomes focus 1,
    // and 0 or NULL becomes 2. Without an is_focus column the UPDATE fails and the rows keep the
    // default 0.
    if (sql::exec(db, "ALTER TABLE spaces ADD COLUMN focus INTEGER NOT NULL DEFAULT 0"))
        sql::exec(db, "UPDATE spaces SET focus = CASE WHEN is_focus = 1 THEN 1 ELSE 2 END");
    if (described && hasIsFocus) sql::exec(db, "ALTER TABLE spaces DROP COLUMN is_focus");
}

} // namespace

void createTables(sqlite3* db) {
    // A failure is logged with the table's own message and the loop goes on, so one bad table does
    // not hold back the others.
    for (const auto& table : kTables)
        if (!sql::exec(db, table.sql)) StoreLog::failure(table.failure, db);
}

// Expects createTables to have run, since the ALTER statements need their tables to exist.
void migrateDatabase(sqlite3* db) {
    migrateLinks(db);
    migratePanels(db);
    migrateLinkShortcuts(db);
    migrateSpaces(db);
}

void createAndMigrate(sqlite3* db) {
    if (!db) return;
    sql::Transaction transaction(db);
    // A transaction that did not start is only logged: the statements below still run, without
    // being grouped, and the commit is skipped.
    if (!transaction.active()) StoreLog::failure("Error starting the schema transaction", db);
    createTables(db);
    migrateDatabase(db);
    if (transaction.active() && !transaction.commit())
        StoreLog::failure("Error committing the schema migration", db);
}

} // namespace vl::Schema
