// The nine tables as created on a new file, and the migrations from each older layout.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// The schema tests build a database file, let the store open it and then inspect the result. The
// first starts from no tables and compares the stored SQL of every table with the expected text,
// then opens the file again to see that nothing changes. The others write an older layout with a
// raw connection before the first open, because opening is what runs the migration. Checks on the
// file itself come after the store is closed, so they see what was written and not what the store
// holds in memory.
struct ExpectedTable {
    const char* name;
    const char* sql;
};

// The stored definitions: column definitions in order, then the table constraint.
const ExpectedTable kExpected[] = {
    {"panels", "CREATE TABLE panels (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, is_sub "
               "BOOLEAN NOT NULL DEFAULT 0, "
               "parent_id INTEGER, order_index INTEGER NOT NULL, panel_width REAL, is_visible BOOLEAN NOT "
               "NULL DEFAULT 1, "
               "FOREIGN KEY (parent_id) REFERENCES panels (id))"},
    {"links",
     "CREATE TABLE links (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE, panel_id INTEGER "
     "NOT NULL DEFAULT -1, "
     "order_index INTEGER NOT NULL, link_type INTEGER NOT NULL DEFAULT 0, title TEXT, window_state TEXT, "
     "keep_alive BOOLEAN NOT NULL DEFAULT 0, is_mobile_mode BOOLEAN NOT NULL DEFAULT 0, show_in_menubar "
     "BOOLEAN NOT NULL DEFAULT 0, "
     "is_pinned BOOLEAN NOT NULL DEFAULT 0, use_proxy BOOLEAN NOT NULL DEFAULT 0, zoom REAL NOT NULL DEFAULT "
     "1.0, "
     "is_visible BOOLEAN NOT NULL DEFAULT 1, FOREIGN KEY (panel_id) REFERENCES panels (id))"},
    {"link_shortcuts",
     "CREATE TABLE link_shortcuts (id INTEGER PRIMARY KEY AUTOINCREMENT, link_path TEXT NOT NULL UNIQUE, "
     "link_id INTEGER UNIQUE, "
     "link_type INTEGER NOT NULL DEFAULT 0, key_code INTEGER NOT NULL, flags INTEGER NOT NULL, "
     "FOREIGN KEY (link_path) REFERENCES links (path) ON DELETE CASCADE)"},
    {"link_icons",
     "CREATE TABLE link_icons (id INTEGER PRIMARY KEY AUTOINCREMENT, link_id INTEGER UNIQUE, icon BLOB, "
     "FOREIGN KEY (link_id) REFERENCES links (id) ON DELETE CASCADE)"},
    {"focus_exclude",
     "CREATE TABLE focus_exclude (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, bundle_id TEXT "
     "NOT NULL UNIQUE, "
     "is_enabled BOOLEAN NOT NULL DEFAULT 1, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"swift_mouse_exclude",
     "CREATE TABLE swift_mouse_exclude (id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, bundle_id "
     "TEXT NOT NULL UNIQUE, "
     "is_enabled BOOLEAN NOT NULL DEFAULT 1, created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"},
    {"swift_mouse_links", "CREATE TABLE swift_mouse_links (id INTEGER PRIMARY KEY AUTOINCREMENT, link_id "
                          "INTEGER UNIQUE, gesture TEXT NOT NULL, "
                          "FOREIGN KEY (link_id) REFERENCES links (id) ON DELETE CASCADE)"},
    {"swift_keyboard_links", "CREATE TABLE swift_keyboard_links (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "link_id INTEGER UNIQUE, shortcut TEXT NOT NULL, "
                             "FOREIGN KEY (link_id) REFERENCES links (id) ON DELETE CASCADE)"},
    {"spaces",
     "CREATE TABLE spaces (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, order_index INTEGER NOT "
     "NULL DEFAULT 0, "
     "focus INTEGER NOT NULL DEFAULT 0, version INTEGER NOT NULL DEFAULT 1, screens TEXT, windows TEXT)"},
};

// The order matters, since the list is compared with the column order in the file. The oldest
// layout must end up with exactly this order.
const QStringList kCurrentLinkColumns{
    "id",         "path",           "panel_id",        "order_index", "link_type", "title", "window_state",
    "keep_alive", "is_mobile_mode", "show_in_menubar", "is_pinned",   "use_proxy", "zoom",  "is_visible"};

} // namespace

TEST(StoreSchema, NewFileGetsTheNineTablesInOrderAndASecondStartAltersNothing) {
    StoreFixture fixture;
    fixture.open();
    fixture.close();
    RawDb db(fixture.path());
    QStringList names;
    for (const auto& table : kExpected)
        names << table.name;
    // Ordering by rowid gives the order in which the tables were created. SQLite adds
    // sqlite_sequence by itself for AUTOINCREMENT columns, so it is left out.
    EXPECT_EQ(db.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                        "ORDER BY rowid"),
              names);
    for (const auto& table : kExpected) {
        const QByteArray query =
            QByteArray("SELECT sql FROM sqlite_master WHERE name = '") + table.name + "'";
        // SQLite keeps the text of a CREATE TABLE statement nearly as written, so even a change of
        // spacing in the store's SQL fails here. A missing table gives an empty string and a
        // failed comparison, not a crash.
        EXPECT_EQ(db.text(query.constData()).value_or(QString()), QString::fromLatin1(table.sql))
            << table.name;
    }
    // This setting belongs to a connection and is not saved in the file. The value 0 means that
    // the raw connection does not enforce the REFERENCES clauses, which is why tests can insert
    // rows whose link or panel does not exist.
    EXPECT_EQ(db.number("PRAGMA foreign_keys"), 0);

    // SQLite raises this counter in the file whenever the schema changes. An equal number after
    // the second open therefore shows that no table was created, altered or dropped.
    const qint64 schemaVersion = db.number("PRAGMA schema_version");
    fixture.open();
    fixture.close();
    EXPECT_EQ(RawDb(fixture.path()).number("PRAGMA schema_version"), schemaVersion);
}

// The oldest layout: custom_name instead of title, no browser columns, panels without
// is_visible, shortcuts without link_id, snapshots with is_focus and no focus or version.
TEST(StoreSchema, OldestLayoutIsMigratedWithItsDataCarriedOver) {
    StoreFixture fixture;
    {
        // The inner block ends the life of the raw connection before the store opens the same
        // file.
        auto db = fixture.raw();
        // The rows are chosen in pairs, one for each outcome: a link with a custom name and one
        // without, a shortcut whose path has a link and one whose path has none, and a snapshot
        // with is_focus set and one with it clear. The assertion stops the test if the old layout
        // cannot be built, since the later checks would then mean nothing.
        ASSERT_TRUE(db.exec(
            "CREATE TABLE panels (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, is_sub BOOLEAN "
            "NOT NULL DEFAULT 0, "
            "parent_id INTEGER, order_index INTEGER NOT NULL, panel_width REAL);"
            "CREATE TABLE links (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE, panel_id "
            "INTEGER NOT NULL DEFAULT -1, "
            "order_index INTEGER NOT NULL, link_type INTEGER NOT NULL DEFAULT 0, custom_name TEXT);"
            "CREATE TABLE link_shortcuts (id INTEGER PRIMARY KEY AUTOINCREMENT, link_path TEXT NOT NULL "
            "UNIQUE, "
            "link_type INTEGER NOT NULL DEFAULT 0, key_code INTEGER NOT NULL, flags INTEGER NOT NULL);"
            "CREATE TABLE spaces (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, order_index "
            "INTEGER NOT NULL DEFAULT 0, "
            "is_focus INTEGER NOT NULL DEFAULT 0, screens TEXT, windows TEXT);"
            "INSERT INTO panels (name, order_index) VALUES ('Work', 1);"
            "INSERT INTO links (path, panel_id, order_index, link_type, custom_name) VALUES "
            "('/apps/mail.desktop', 1, 0, 0, 'My Mail');"
            "INSERT INTO links (path, panel_id, order_index, link_type) VALUES ('https://example.test', 1, "
            "1, 3);"
            "INSERT INTO link_shortcuts (link_path, link_type, key_code, flags) VALUES "
            "('/apps/mail.desktop', 0, 46, 1048576);"
            "INSERT INTO link_shortcuts (link_path, link_type, key_code, flags) VALUES ('/gone.desktop', 0, "
            "1, 131072);"
            "INSERT INTO spaces (name, order_index, is_focus, screens, windows) VALUES ('On', 0, 1, 'x', "
            "'y');"
            "INSERT INTO spaces (name, order_index, is_focus, screens, windows) VALUES ('Off', 1, 0, NULL, "
            "NULL);"));
    }
    // Only the opening matters here, because it migrates the file. The reference must not be used
    // once the fixture is closed.
    DatabaseManager& store = fixture.open();
    fixture.close();
    (void)store;

    RawDb db(fixture.path());
    // The title column has to stand where custom_name stood, sixth, with the added columns after
    // it, so a migrated table lists its columns just as a new one does.
    EXPECT_EQ(db.columns("links"), kCurrentLinkColumns);
    // The custom name becomes the title, and a link that had none keeps a null, which the helper
    // shows as the text NULL.
    EXPECT_EQ(db.column("SELECT title FROM links ORDER BY id"), (QStringList{"My Mail", "NULL"}));
    // The added columns are joined into one string: five flags of 0, then zoom as 1.0, then
    // is_visible as 1, which gives 000001.01 for both old links.
    EXPECT_EQ(db.column("SELECT keep_alive || is_mobile_mode || show_in_menubar || is_pinned || use_proxy || "
                        "zoom || is_visible FROM links"),
              (QStringList{"000001.01", "000001.01"}));
    EXPECT_TRUE(db.columns("panels").contains("is_visible"));
    EXPECT_EQ(db.number("SELECT is_visible FROM panels"), 1);
    // The link id is filled in by matching paths. The mail shortcut finds link 1, while
    // /gone.desktop has no link and stays null without being deleted.
    EXPECT_EQ(db.column("SELECT link_id FROM link_shortcuts ORDER BY id"), (QStringList{"1", "NULL"}));
    // The added columns stand at the end, version before focus, and is_focus is gone.
    EXPECT_EQ(db.columns("spaces"),
              (QStringList{"id", "name", "order_index", "screens", "windows", "version", "focus"}));
    // Both rows are marked version 1. An is_focus of 1 becomes focus 1, and 0 becomes 2, the value
    // that reads as disable, so a plain copy of the old number would be wrong.
    EXPECT_EQ(db.column("SELECT version || ':' || focus FROM spaces ORDER BY id"),
              (QStringList{"1:1", "1:2"}));
}

// Later layouts: links without any title column and only some browser columns;
// snapshots that already have focus but still carry is_focus.
TEST(StoreSchema, PartlyMigratedLayoutsGetOnlyWhatTheyMiss) {
    StoreFixture fixture;
    {
        auto db = fixture.raw();
        // The snapshot's two focus columns disagree on purpose. Converting is_focus 1 again would
        // give 1, so finding 2 afterwards proves that an existing focus value is left alone.
        ASSERT_TRUE(db.exec("CREATE TABLE links (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL "
                            "UNIQUE, panel_id INTEGER NOT NULL DEFAULT -1, "
                            "order_index INTEGER NOT NULL, link_type INTEGER NOT NULL DEFAULT 0, "
                            "window_state TEXT, keep_alive BOOLEAN NOT NULL DEFAULT 0);"
                            "CREATE TABLE spaces (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                            "order_index INTEGER NOT NULL DEFAULT 0, "
                            "focus INTEGER NOT NULL DEFAULT 0, version INTEGER NOT NULL DEFAULT 1, is_focus "
                            "INTEGER, screens TEXT, windows TEXT);"
                            "INSERT INTO links (path, order_index, window_state, keep_alive) VALUES "
                            "('https://a.test', 0, 'frame', 1);"
                            "INSERT INTO spaces (name, focus, version, is_focus, screens, windows) VALUES "
                            "('S', 2, 2, 1, '[]', '[]');"));
    }
    fixture.open();
    EXPECT_EQ(fixture.store().links().size(), 1);
    // value(0) gives a default link when the list is empty, so a lost row fails the check without
    // reading out of bounds.
    EXPECT_EQ(fixture.store().links().value(0).windowState, QString("frame"));
    EXPECT_TRUE(fixture.store().links().value(0).keepAlive);
    ASSERT_EQ(fixture.store().spaces().size(), 1);
    EXPECT_EQ(fixture.store().spaces()[0].focus, SpaceFocusMode::disable);
    fixture.close();

    RawDb db(fixture.path());
    // Existing columns keep their places and missing ones follow, so title comes after keep_alive
    // here, unlike in a new file. Code that reads links must not rely on one fixed column position
    // for all files.
    EXPECT_EQ(db.columns("links"),
              (QStringList{"id", "path", "panel_id", "order_index", "link_type", "window_state", "keep_alive",
                           "title", "is_mobile_mode", "show_in_menubar", "is_pinned", "use_proxy", "zoom",
                           "is_visible"}));
    // The leftover is_focus column is removed even though focus and version were already there.
    EXPECT_EQ(db.columns("spaces"),
              (QStringList{"id", "name", "order_index", "focus", "version", "screens", "windows"}));
    EXPECT_EQ(db.number("SELECT focus FROM spaces"), 2);
}

// A snapshot table with neither version, focus nor is_focus: rows become legacy rows that keep Focus.
TEST(StoreSchema, SnapshotsWithoutAnyFocusColumnBecomeLegacyKeepRows) {
    StoreFixture fixture;
    {
        auto db = fixture.raw();
        // The screens text is not valid JSON and windows is null, so the row also tests reading
        // damaged snapshot data.
        ASSERT_TRUE(db.exec("CREATE TABLE spaces (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, "
                            "order_index INTEGER NOT NULL DEFAULT 0, "
                            "screens TEXT, windows TEXT);"
                            "INSERT INTO spaces (name, screens) VALUES ('Old', 'not json');"));
    }
    fixture.open();
    // The row must still be loaded: unreadable screens give an empty list and do not cost the user
    // the whole snapshot.
    ASSERT_EQ(fixture.store().spaces().size(), 1);
    EXPECT_EQ(fixture.store().spaces()[0].version, 1);
    // With no old column to convert, the mode has to be keep, unlike a row with is_focus 0, which
    // becomes disable.
    EXPECT_EQ(fixture.store().spaces()[0].focus, SpaceFocusMode::keep);
    EXPECT_TRUE(fixture.store().spaces()[0].screens.isEmpty());
}
