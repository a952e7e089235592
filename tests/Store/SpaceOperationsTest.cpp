// Snapshot rows: save, reorder, delete, and what a reload leaves out.
#include "StoreTestSupport.h"

#include "Base/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// Exercises the snapshot rows of a store, each test on its own fresh file. Saves, deletes and
// reorders only queue their writes, and spaces() shows the result once settle has run the queue
// and the main-thread follow-ups, so each check comes after a settle. Results are read both from
// the published list and, through a second raw connection, from the table itself. That connection
// also plants rows the store would not write, such as broken JSON or a newer version number.
SpaceTable sampleSpace(const QString& name) {
    SpaceTable space;
    space.name = name;
    space.focus = SpaceFocusMode::enable;
    space.screens = {{0, QRectF(0, 0, 1440, 900), true}};
    space.windows = {{"org.example.Editor",
                      "Editor",
                      QRectF(10, 20, 300, 200),
                      0,
                      false,
                      QString("doc"),
                      {"/home/u/a.txt"}}};
    return space;
}

QStringList namesOf(const QList<SpaceTable>& spaces) {
    QStringList names;
    for (const auto& s : spaces)
        names << s.name;
    return names;
}

} // namespace

TEST(StoreSpaces, SavingInsertsThenUpdatesKeepingTheIdAndTellsEveryReload) {
    StoreFixture fixture;
    auto& store = fixture.open();
    int notices = 0;
    // Observing starts after open has settled, so the notice of the first load is not counted.
    auto observation =
        NotificationCenter::shared().observe("SpaceDataChanged", [&](const QVariantMap&) { ++notices; });
    store.saveSpace(sampleSpace("Work"));
    settle(store);
    ASSERT_EQ(store.spaces().size(), 1);
    SpaceTable saved = store.spaces()[0];
    EXPECT_EQ(saved.id, 1);
    SpaceTable expected = sampleSpace("Work");
    // The id is given by the store on insertion; once it is copied over, the whole struct can be
    // compared.
    expected.id = 1;
    EXPECT_EQ(saved, expected);

    saved.name = "Renamed";
    store.saveSpace(saved);
    // No row has the id 999. The delete changes nothing but still leads to a reload, which gives
    // the third notice counted below, after those of the two saves.
    store.deleteSpace(999);
    settle(store);
    ASSERT_EQ(store.spaces().size(), 1);
    EXPECT_EQ(store.spaces()[0].id, 1);
    EXPECT_EQ(store.spaces()[0].name, "Renamed");
    EXPECT_EQ(notices, 3);
}

TEST(StoreSpaces, ReorderStoresPositionsFromZeroInTheGivenOrder) {
    StoreFixture fixture;
    auto& store = fixture.open();
    for (const char* name : {"A", "B", "C"})
        store.saveSpace(sampleSpace(name));
    settle(store);
    // This copy keeps the order A, B, C after the reorder, so spaces[0] is still A when it is
    // deleted further down.
    const auto spaces = store.spaces();
    store.reorderSpaces({spaces[2], spaces[0], spaces[1]});
    settle(store);
    EXPECT_EQ(namesOf(store.spaces()), (QStringList{"C", "A", "B"}));
    // Sorted by name the rows are A, B, C. The given order was C, A, B, so A holds 1, B holds 2
    // and C holds 0.
    EXPECT_EQ(fixture.raw().column("SELECT order_index FROM spaces ORDER BY name"),
              (QStringList{"1", "2", "0"}));
    store.deleteSpace(spaces[0].id);
    settle(store);
    EXPECT_EQ(namesOf(store.spaces()), (QStringList{"C", "B"}));
}

// Saves queue their writes, so two snapshots made in a row both take their index from the list
// as it was before either write ran.
TEST(StoreSpaces, NewSnapshotsSavedBeforeTheListIsRepublishedGoAfterTheOthersInTheOrderMade) {
    StoreFixture fixture;
    auto& store = fixture.open();
    SpaceTable first = sampleSpace("First");
    first.orderIndex = 5;
    store.saveSpace(first);
    settle(store);
    SpaceTable second = sampleSpace("Second");
    SpaceTable third = sampleSpace("Third");
    // Both carry 6, the index after First's 5, because neither was in the list when the other was
    // made.
    second.orderIndex = third.orderIndex = 6;
    store.saveSpace(second);
    store.saveSpace(third);
    SpaceTable gap = sampleSpace("Gap");
    // A free index is kept even when it is lower than those in use: 2 puts Gap in front of First.
    gap.orderIndex = 2;
    store.saveSpace(gap);
    settle(store);
    EXPECT_EQ(namesOf(store.spaces()), (QStringList{"Gap", "First", "Second", "Third"}));
    // Ids follow the order of insertion, so this reads First 5, Second 6, Third 7, Gap 2. Third
    // asked for the taken 6 and was moved past the highest index.
    EXPECT_EQ(fixture.raw().column("SELECT order_index FROM spaces ORDER BY id"),
              (QStringList{"5", "6", "7", "2"}));

    // An update keeps the index it is given, even a taken one: that is how a reorder writes.
    SpaceTable moved = store.spaces()[3];
    // Entry 3 of the list is Third. It has an id, so the save is an update, and 5 is already
    // First's index.
    moved.orderIndex = 5;
    store.saveSpace(moved);
    settle(store);
    EXPECT_EQ(fixture.raw().column("SELECT order_index FROM spaces WHERE name = 'Third'"),
              (QStringList{"5"}));
}

TEST(StoreSpaces, UnreadableRowsAreListedAsDamagedAndLegacyRowsLoadEmpty) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // Two version 2 rows are unreadable, one for its broken windows text and one for its NULL
    // screens. The version 1 row has the same kinds of content but loads as an empty snapshot,
    // without being marked damaged.
    fixture.raw().exec("INSERT INTO spaces (name, order_index, focus, version, screens, windows) VALUES "
                       "('bad', 0, 0, 2, '[]', '{oops');"
                       "INSERT INTO spaces (name, order_index, focus, version, screens, windows) VALUES "
                       "('nulls', 1, 0, 2, NULL, '[]');"
                       "INSERT INTO spaces (name, order_index, focus, version, screens, windows) VALUES "
                       "('legacy', 2, 7, 1, NULL, 'junk');"
                       "INSERT INTO spaces (name, order_index, focus, version, screens, windows) VALUES "
                       "('ok', 3, -1, 2, '[]', '[]');");
    // The rows were added behind the store's back, so the list has to be loaded again by hand.
    store.loadSpaces();
    settle(store);
    ASSERT_EQ(namesOf(store.spaces()), (QStringList{"bad", "nulls", "legacy", "ok"}));
    const QList<bool> damaged{store.spaces()[0].damaged, store.spaces()[1].damaged, store.spaces()[2].damaged,
                              store.spaces()[3].damaged};
    EXPECT_EQ(damaged, (QList<bool>{true, true, false, false}));
    EXPECT_TRUE(store.spaces()[0].windows.isEmpty());
    // The focus values 7 here and -1 in the last row both load as keep, and neither marks its row
    // as damaged.
    EXPECT_EQ(store.spaces()[2].focus, SpaceFocusMode::keep);
    EXPECT_TRUE(store.spaces()[2].windows.isEmpty());
    EXPECT_EQ(store.spaces()[3].focus, SpaceFocusMode::keep);

    // A damaged row is never written over; it can be deleted.
    SpaceTable bad = store.spaces()[0];
    bad.name = "renamed";
    store.saveSpace(bad);
    settle(store);
    // Matching the old name together with the broken text shows that the save changed neither
    // column.
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM spaces WHERE name = 'bad' AND windows = '{oops'"),
              1);
    store.deleteSpace(bad.id);
    settle(store);
    EXPECT_EQ(namesOf(store.spaces()), (QStringList{"nulls", "legacy", "ok"}));
}

// A row a newer version wrote is neither read nor written: whatever it holds stays for that
// version, even where this one could have read it.
TEST(StoreSpaces, RowsOfANewerFormatAreKeptUntouched) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // The first row's columns are well formed, so its version 3 alone must make it count as
    // damaged; the second could not be read anyway.
    fixture.raw().exec("INSERT INTO spaces (name, order_index, focus, version, screens, windows) VALUES "
                       "('future', 0, 1, 3, '[]', '[]');"
                       "INSERT INTO spaces (name, order_index, focus, version, screens, windows) VALUES "
                       "('far future', 1, 0, 9, 'new layout', NULL);");
    store.loadSpaces();
    settle(store);
    ASSERT_EQ(namesOf(store.spaces()), (QStringList{"future", "far future"}));
    for (const SpaceTable& space : store.spaces()) {
        SCOPED_TRACE(space.name.toStdString());
        EXPECT_GT(space.version, kCurrentSpaceVersion);
        EXPECT_TRUE(space.damaged);
        SpaceTable edited = space;
        edited.name = "renamed";
        edited.windows = sampleSpace("x").windows;
        store.saveSpace(edited);
    }
    settle(store);
    // In SQL, joining NULL with || makes the whole result NULL, so COALESCE puts '-' in its place
    // and the other columns stay visible.
    EXPECT_EQ(fixture.raw().column("SELECT name || '/' || version || '/' || COALESCE(screens, '-') || '/' || "
                                   "COALESCE(windows, '-') FROM spaces ORDER BY order_index"),
              (QStringList{"future/3/[]/[]", "far future/9/new layout/-"}));
}

TEST(StoreSpaces, ASnapshotThatCannotBeEncodedIsNotWritten) {
    StoreFixture fixture;
    auto& store = fixture.open();
    SpaceTable space = sampleSpace("inf");
    // JSON has no infinity either, so encoding the screens fails, and the save must then add no
    // row at all, not one with a NULL column.
    space.screens[0].frame.setWidth(std::numeric_limits<double>::infinity());
    store.saveSpace(space);
    settle(store);
    EXPECT_TRUE(store.spaces().isEmpty());
    EXPECT_EQ(fixture.raw().number("SELECT COUNT(*) FROM spaces"), 0);
}
