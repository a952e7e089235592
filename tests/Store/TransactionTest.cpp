// Operations that write several statements are all or nothing: a statement that fails
// part-way (forced here by a trigger) leaves no half-done edit behind.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

// Makes store operations fail inside SQLite, then compares the tables with what they held before.
// The triggers are created through a second connection but live in the database file, so they also
// act on the store's own statements. Errors are logged to standard output from queued work, so
// each capture must span both the call and the settle after it.
TEST(StoreTransactions, AReorderThatFailsPartWayChangesNoSnapshot) {
    StoreFixture fixture;
    auto& store = fixture.open();
    for (const char* name : {"A", "B", "C"})
        store.saveSpace(SpaceTable{0, name, 0, SpaceFocusMode::keep, 2, {}, {}});
    settle(store);
    const auto spaces = store.spaces();
    // The indexes become 1, 2, 3, which differ from the positions 0, 1, 2 that a reorder writes.
    // The trigger comes after this update, which it would otherwise refuse, and stops only A, the
    // last in the order given below.
    fixture.raw().exec("UPDATE spaces SET order_index = id;"
                       "CREATE TRIGGER refuse BEFORE UPDATE ON spaces WHEN NEW.name = 'A' BEGIN SELECT "
                       "RAISE(ABORT, 'refused'); END;");
    testing::internal::CaptureStdout();
    store.reorderSpaces({spaces[2], spaces[1], spaces[0]});
    settle(store);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fixture.raw().column("SELECT order_index FROM spaces ORDER BY id"),
              (QStringList{"1", "2", "3"}));
    EXPECT_NE(log.find("Store: Error reordering space (SQLite"), std::string::npos) << log;
}

TEST(StoreTransactions, ATreeDeletionThatFailsPartWayKeepsEveryRow) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 top = store.addPanel("Top");
    const qint64 sub = store.addSubPanel("Sub", top);
    store.insertAppLink("/apps/a.desktop", sub, 0);
    store.insertAppLink("/apps/b.desktop", top, 0);
    settle(store);
    // The icon belongs to link 1, a.desktop in the sub panel, while the refused link sits in the
    // top panel. Whatever was deleted before the refusal has to come back.
    fixture.raw().exec("INSERT INTO link_icons (link_id, icon) VALUES (1, x'01');"
                       "CREATE TRIGGER refuse BEFORE DELETE ON links WHEN OLD.path = '/apps/b.desktop' BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END;");
    testing::internal::CaptureStdout();
    store.deletePanel(top);
    settle(store);
    testing::internal::GetCapturedStdout();
    auto db = fixture.raw();
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM panels"), 2);
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM links"), 2);
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM link_icons"), 1);
}

// Failures reach the log with a fixed text and the SQLite code, never the user's data.
TEST(StoreTransactions, FailuresAreLoggedWithoutUserData) {
    StoreFixture fixture;
    auto& store = fixture.open();
    store.insertWebLink("https://private-one.test", 1, 0, "Secret title", false, false);
    store.insertWebLink("https://private-two.test", 1, 1, "Other", false, false);
    settle(store);
    testing::internal::CaptureStdout();
    // The new address is already taken by the second link, so the uniqueness rule refuses the
    // update. 2067 is SQLite's extended code for this: 19 for a constraint, plus 8 * 256.
    store.updateWebLink("https://private-one.test", "https://private-two.test", "Secret title", false, false);
    settle(store);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Store: Error updating web link (SQLite 2067: constraint failed)"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("private"), std::string::npos) << log;
    EXPECT_EQ(log.find("Secret"), std::string::npos) << log;
}
