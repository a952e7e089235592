// Link shortcuts and icons: set, replace, clear, masked flags, reads for registration and clean-up.
#include "StoreTestSupport.h"

#include "Base/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// The shortcut tests write through the store or by raw SQL, settle, and then compare the rows with
// what the store reads back. This class counts LinkShortcutsChanged notices from its construction
// on, so a test creates it after any setup whose notices should not count. Its callback holds the
// object's address, so an instance has to stay where it was built. The tests show that a link's
// shortcut is found by link id or by path, that set and clear calls notify when a row changes, and
// that the direct clean-up deletions do not.
class ShortcutNotices {
public:
    ShortcutNotices()
        : observation_(NotificationCenter::shared().observe("LinkShortcutsChanged",
                                                            [this](const QVariantMap&) { ++count; })) {}
    int count = 0;

private:
    // Declared after count, it is built once count is zero and destroyed before count goes away.
    Observation observation_;
};

} // namespace

TEST(StoreShortcuts, ShortcutOfAPathWithoutALinkIsInsertedThenUpdatedByPath) {
    StoreFixture fixture;
    auto& store = fixture.open();
    ShortcutNotices notices;
    store.setLinkShortcut("/no/link", std::nullopt, 3, kCommandFlag, LinkType::file);
    settle(store);
    // No link has this path, so the row is stored with a null link id, which text() reports as
    // nullopt.
    EXPECT_EQ(fixture.raw().text("SELECT link_id FROM link_shortcuts"), std::nullopt);
    store.setLinkShortcut("/no/link", std::nullopt, 4, kControlFlag, LinkType::file);
    settle(store);
    EXPECT_EQ(store.getLinkShortcut("/no/link"), (LinkShortcut{4, kControlFlag, LinkType::file}));
    // The second call found the row by its path and changed it; a second insert would have broken
    // the unique path.
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM link_shortcuts"), 1);
    EXPECT_EQ(notices.count, 2);
}

TEST(StoreShortcuts, ShortcutOfALinkIsFoundByIdAndItsPathFollowsTheGivenOne) {
    StoreFixture fixture;
    auto& store = fixture.open();
    store.insertAppLink("/apps/a.desktop", 1, 0);
    settle(store);
    // The id is left out although the link exists, so the store has to look it up by path and save
    // it in the row.
    store.setLinkShortcut("/apps/a.desktop", std::nullopt, 0, kCommandFlag | kShiftFlag,
                          LinkType::application);
    settle(store);
    EXPECT_EQ(fixture.raw().number("SELECT link_id FROM link_shortcuts"), 1);
    // Now the id is given with a different path. The row is found by link id 1, and both its key
    // and its path are replaced, leaving a single row.
    store.setLinkShortcut("/apps/renamed.desktop", 1, 5, kOptionFlag, LinkType::application);
    settle(store);
    EXPECT_EQ(fixture.raw().text("SELECT link_path || ':' || key_code FROM link_shortcuts"),
              QString("/apps/renamed.desktop:5"));
}

// A row of the link's path without a link id (written before the link existed) used to
// block the write: the update by id found nothing and the insert failed on the unique path.
TEST(StoreShortcuts, RowWithoutLinkIdIsReplacedWhenTheLinkSetsItsShortcut) {
    StoreFixture fixture;
    auto& store = fixture.open();
    store.insertAppLink("/apps/a.desktop", 1, 0);
    settle(store);
    fixture.raw().exec("INSERT INTO link_shortcuts (link_path, link_id, key_code, flags) VALUES "
                       "('/apps/a.desktop', NULL, 1, 131072)");
    ShortcutNotices notices;
    store.setLinkShortcut("/apps/a.desktop", 1, 9, kCommandFlag, LinkType::application);
    settle(store);
    EXPECT_EQ(store.getLinkShortcut("/apps/a.desktop"),
              (LinkShortcut{9, kCommandFlag, LinkType::application}));
    EXPECT_EQ(fixture.raw().text("SELECT link_id FROM link_shortcuts"), QString("1"));
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM link_shortcuts"), 1);
    EXPECT_EQ(notices.count, 1);

    // Clearing through the link id also finds such a row.
    fixture.raw().exec("UPDATE link_shortcuts SET link_id = NULL");
    // An absent key code means clear. The row has lost its link id, so the deletion must also
    // match it by path.
    store.setLinkShortcut("/apps/a.desktop", 1, std::nullopt, kCommandFlag, LinkType::application);
    settle(store);
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM link_shortcuts"), 0);
    EXPECT_EQ(notices.count, 2);
}

TEST(StoreShortcuts, ClearingWithEitherValueAbsentDeletesAndANoOpClearTellsNoOne) {
    StoreFixture fixture;
    auto& store = fixture.open();
    store.setLinkShortcut("/p", std::nullopt, 1, kShiftFlag, LinkType::file);
    settle(store);
    ShortcutNotices notices;
    store.setLinkShortcut("/p", std::nullopt, std::nullopt, kShiftFlag, LinkType::file);
    settle(store);
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM link_shortcuts"), 0);
    // Here the flags are the absent value. The row is already gone, so this clear changes nothing
    // and the count stays at 1.
    store.setLinkShortcut("/p", std::nullopt, 1, std::nullopt, LinkType::file);
    settle(store);
    EXPECT_EQ(notices.count, 1);
}

TEST(StoreShortcuts, FlagsAreMaskedToTheFourModifiersOnWriteAndRead) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // The extra bit 0x10000 lies outside the four modifiers and must be gone from the stored
    // number.
    store.setLinkShortcut("/p", std::nullopt, 1, kCommandFlag | 0x10000, LinkType::file);
    settle(store);
    EXPECT_EQ(fixture.raw().number("SELECT flags FROM link_shortcuts"), static_cast<qint64>(kCommandFlag));
    // Writing past the store puts the extra bit into the file: 1048576 + 65536 = 1114112. Both
    // read calls must mask it themselves.
    fixture.raw().exec("UPDATE link_shortcuts SET flags = 1114112"); // Command + Caps Lock
    EXPECT_EQ(store.getLinkShortcut("/p")->flags, kCommandFlag);
    EXPECT_EQ(store.getAllLinkShortcuts().value("/p").flags, kCommandFlag);
}

TEST(StoreShortcuts, AllShortcutsKeyWebLinksByCurrentAddressAndSkipRowsTheStoreNeverWrites) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // Of these six rows two are returned. The web shortcut saved under then.test comes back under
    // now.test, the current path of link 1. The web row of link 77 has no link to take an address
    // from, and the empty path, key code 70000 and flags -1 are skipped as well. The row /odd
    // stays, because its unknown type 5 reads as application.
    fixture.raw().exec(
        "INSERT INTO links (id, path, order_index, link_type) VALUES (1, 'https://now.test', 0, 3);"
        "INSERT INTO link_shortcuts (link_path, link_id, link_type, key_code, flags) VALUES "
        "('https://then.test', 1, 3, 1, 0);"
        "INSERT INTO link_shortcuts (link_path, link_id, link_type, key_code, flags) VALUES "
        "('https://orphan.test', 77, 3, 2, 0);"
        "INSERT INTO link_shortcuts (link_path, link_type, key_code, flags) VALUES ('', 0, 3, 0);"
        "INSERT INTO link_shortcuts (link_path, link_type, key_code, flags) VALUES ('/big', 0, 70000, 0);"
        "INSERT INTO link_shortcuts (link_path, link_type, key_code, flags) VALUES ('/neg', 0, 4, -1);"
        "INSERT INTO link_shortcuts (link_path, link_type, key_code, flags) VALUES ('/odd', 5, 6, 0);");
    const auto all = store.getAllLinkShortcuts();
    EXPECT_EQ(all.keys().size(), 2);
    EXPECT_EQ(all.value("https://now.test"), (LinkShortcut{1, 0, LinkType::web}));
    EXPECT_EQ(all.value("/odd").linkType, LinkType::application);
    // Looking up a single shortcut must resolve the current address too, although the row still
    // holds the old one.
    EXPECT_EQ(store.getLinkShortcut("https://now.test"), (LinkShortcut{1, 0, LinkType::web}));
    EXPECT_FALSE(store.getLinkShortcut("/big").has_value());
    EXPECT_FALSE(store.getLinkShortcut("/neg").has_value());
}

TEST(StoreShortcuts, RawRowsAndIconPairsServeTheCleanUp) {
    StoreFixture fixture;
    auto& store = fixture.open();
    fixture.raw().exec(
        "INSERT INTO link_shortcuts (link_path, link_id, link_type, key_code, flags) VALUES ('/a', 3, 9, 1, "
        "0);"
        "INSERT INTO link_shortcuts (link_path, link_type, key_code, flags) VALUES ('/b', 2, 1, 0);"
        "INSERT INTO link_icons (link_id, icon) VALUES (3, x'01');"
        "INSERT INTO link_icons (link_id, icon) VALUES (NULL, x'02');");
    // Raw rows carry their own row id and an optional link id, so a clean-up can find rows without
    // a link and delete them one by one.
    const auto raw = store.getRawShortcuts();
    ASSERT_EQ(raw.size(), 2);
    EXPECT_EQ(raw[0].linkId, 3);
    EXPECT_EQ(raw[0].linkType, LinkType::application);
    EXPECT_FALSE(raw[1].linkId.has_value());
    EXPECT_EQ(raw[1].linkType, LinkType::file);
    auto icons = store.getLinkIconIds();
    // Sorting makes the comparison independent of the order in which the store returns the pairs.
    std::sort(icons.begin(), icons.end());
    // Each pair is the icon's row id and its link id. A null link id is given as 0, so the second
    // row becomes 2 and 0.
    EXPECT_EQ(icons, (QList<QPair<qint64, qint64>>{{1, 3}, {2, 0}}));
    ShortcutNotices notices;
    // These calls take row ids, not link ids: icon row 2 is the one without a link.
    store.deleteLinkShortcut(raw[0].id);
    store.deleteLinkIcon(2);
    settle(store);
    EXPECT_EQ(store.getRawShortcuts().size(), 1);
    EXPECT_EQ(store.getLinkIconIds().size(), 1);
    // Deleting a shortcut by row id tells no observer, unlike clearing it through setLinkShortcut.
    EXPECT_EQ(notices.count, 0);
}
