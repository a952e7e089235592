// Exclusion lists and gesture bindings.
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

// A bundle identifier is the key of an exclusion list. Adding a known one updates its row,
// removing it only clears the enabled flag, and removing one that was never added makes no row, so
// five calls leave two rows.
TEST(StoreExclusions, AddingTwiceKeepsOneRowAndRemovingDisablesInPlace) {
    StoreFixture fixture;
    auto& store = fixture.open();
    EXPECT_TRUE(store.isFocusExcludeEmpty());
    store.addFocusExcludedApp("Files", "org.gnome.Nautilus");
    store.addFocusExcludedApp("Term", "org.example.Term");
    store.addFocusExcludedApp("Files", "org.gnome.Nautilus");
    store.removeFocusExcludedApp("org.gnome.Nautilus");
    store.removeFocusExcludedApp("never.added");
    auto apps = store.getFocusExcludedApps();
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0].bundleId, "org.gnome.Nautilus");
    EXPECT_FALSE(apps[0].enabled);
    EXPECT_FALSE(store.isFocusExcludeEmpty());

    // Adding a disabled entry again enables it in its old place and takes over the new title.
    store.addFocusExcludedApp("Files (new)", "org.gnome.Nautilus");
    apps = store.getFocusExcludedApps();
    EXPECT_EQ(apps[0].title, "Files (new)");
    EXPECT_TRUE(apps[0].enabled);
    // Code that needs to recognise an entry across reads has to compare bundleId, not id.
    EXPECT_NE(apps[0].id, store.getFocusExcludedApps()[0].id); // a new identifier at every read
}

// Emptiness counts rows, not enabled entries. Seeding relies on this: a user who disabled the only
// entry must not get it back at the next start.
TEST(StoreExclusions, AListOfOnlyDisabledRowsIsNotEmpty) {
    StoreFixture fixture;
    auto& store = fixture.open();
    store.addSwiftMouseExcludedApp("Game", "org.example.Game");
    store.removeSwiftMouseExcludedApp("org.example.Game");
    const auto apps = store.getSwiftMouseExcludedApps();
    ASSERT_EQ(apps.size(), 1);
    EXPECT_FALSE(apps[0].enabled);
    store.addFocusExcludedApp("x", "y");
    store.removeFocusExcludedApp("y");
    EXPECT_FALSE(store.isFocusExcludeEmpty());
}

TEST(StoreGestures, BindingTwiceReplacesTheText) {
    StoreFixture fixture;
    auto& store = fixture.open();
    store.setSwiftMouseLink(7, "up");
    store.setSwiftMouseLink(7, "down");
    store.setSwiftKeyboardLink(7, "Command");
    store.setSwiftKeyboardLink(8, "Shift");
    store.deleteSwiftKeyboardLink(8);
    EXPECT_EQ(store.getSwiftMouseLinks(), (QHash<qint64, QString>{{7, "down"}}));
    EXPECT_EQ(store.getSwiftKeyboardLinks(), (QHash<qint64, QString>{{7, "Command"}}));
    // The hash above would hide a duplicate row for link 7, so the table itself is counted.
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM swift_mouse_links"), 1);
    store.deleteSwiftMouseLink(7);
    EXPECT_TRUE(store.getSwiftMouseLinks().isEmpty());
}
