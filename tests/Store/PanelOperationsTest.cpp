// Panel rows: order indexes, ordered views, reordering, moves and tree deletion.
#include "StoreTestSupport.h"

#include "Base/NotificationCenter.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// These tests drive the panel side of DatabaseManager on a store opened through StoreFixture.
// Writes go through the store, loadPanels() reads the rows back and settle() runs before the
// results are checked, so a test that reads earlier may see old state. Where a row is needed that
// the tests do not make through the store's calls, it is written with SQL over the fixture's raw
// connection. The helpers reduce panel lists to ids or pick one panel for comparison.
QList<qint64> idsOf(const QList<PanelTable>& panels) {
    QList<qint64> ids;
    for (const auto& p : panels)
        ids << p.id;
    return ids;
}

// Returns a copy of the panel, or nullopt when no loaded panel has the id. The tests dereference
// the result without checking it, so they may only ask for ids that must still exist.
std::optional<PanelTable> panelById(DatabaseManager& store, qint64 id) {
    for (const auto& p : store.panels())
        if (p.id == id) return p;
    return std::nullopt;
}

} // namespace

TEST(StorePanels, OrderIndexesStartAtOnePerLevelAndNewPanelsGoLast) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 a = store.addPanel("A");
    const qint64 b = store.addPanel("B");
    const qint64 sub = store.addSubPanel("A1", a);
    store.addSubPanel("A2", a);
    store.loadPanels();
    settle(store);
    EXPECT_EQ(panelById(store, a)->orderIndex, 1);
    EXPECT_EQ(panelById(store, b)->orderIndex, 2);
    EXPECT_EQ(panelById(store, sub)->orderIndex, 1);
    EXPECT_EQ(panelById(store, sub)->parentId, a);
    EXPECT_TRUE(panelById(store, sub)->isSub);
    // A already holds sub-panels at 1 and 2, so its next index is 3. The top level holds A and B
    // at 1 and 2, which also gives 3; nullopt selects that level.
    EXPECT_EQ(store.nextPanelOrderIndex(a), 3);
    EXPECT_EQ(store.nextPanelOrderIndex(std::nullopt), 3);
}

TEST(StorePanels, MainAndSubPanelViewsSortStablyByOrderIndex) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // Ids 3 and 4 share order index 2 and must keep their list order, giving 2, 3, 4, 1. Panel 6
    // names parent 9, which is not in the list, so it belongs in neither view checked below
    // despite having the lowest index.
    store.setPanels({{1, "three", false, {}, 3, {}, true},
                     {2, "one", false, {}, 1, {}, true},
                     {3, "twoA", false, {}, 2, {}, true},
                     {4, "twoB", false, {}, 2, {}, true},
                     {5, "sub", true, 2, 1, {}, true},
                     {6, "other", true, 9, 0, {}, true}});
    settle(store);
    EXPECT_EQ(idsOf(store.mainPanels()), (QList<qint64>{2, 3, 4, 1}));
    EXPECT_EQ(idsOf(store.subPanels(2)), (QList<qint64>{5}));
}

TEST(StorePanels, WidthNameAndVisibilityAreStoredAndAnAbsentWidthReadsAbsent) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 id = store.addPanel("P");
    // Zero is a stored width of its own and must not be read back as an absent one; the nullopt
    // written further down covers the other case.
    store.updatePanelWidth(id, 0.0);
    store.updatePanelName(id, "Renamed");
    store.updatePanelVisibility(id, false);
    store.loadPanels();
    settle(store);
    EXPECT_EQ(panelById(store, id)->panelWidth, 0.0);
    EXPECT_EQ(panelById(store, id)->name, "Renamed");
    EXPECT_FALSE(panelById(store, id)->isVisible);
    store.updatePanelWidth(id, std::nullopt);
    store.loadPanels();
    settle(store);
    EXPECT_FALSE(panelById(store, id)->panelWidth.has_value());
}

TEST(StorePanels, ParentLoopsAreFoundAndOnlyThePanelsInThem) {
    // A panel counts as a sub-panel exactly when a parent is given. The order indexes are all 0
    // because loop detection depends on the parent links alone.
    const auto sub = [](qint64 id, std::optional<qint64> parent) {
        return PanelTable{id, "p", parent.has_value(), parent, 0, {}, true};
    };
    struct Case {
        const char* what;
        QList<PanelTable> panels;
        QSet<qint64> looped;
    };
    // A panel is in a loop only if following its parents leads back to itself. In the ring 1, 2,
    // 3, panel 5 goes to 4 and then 1 and circles there without meeting 5 again, so 4 and 5 are
    // not reported. A parent that is not in the list, such as 99, simply ends the walk.
    const QList<Case> cases{
        {"a tree", {sub(1, {}), sub(2, 1), sub(3, 2), sub(4, 1)}, {}},
        {"two each other's parents", {sub(1, {}), sub(200, 201), sub(201, 200)}, {200, 201}},
        {"its own parent", {sub(5, 5)}, {5}},
        {"three in a ring, a chain hanging below",
         {sub(1, 2), sub(2, 3), sub(3, 1), sub(4, 1), sub(5, 4)},
         {1, 2, 3}},
        {"a chain leading into a ring", {sub(9, 8), sub(8, 7), sub(7, 6), sub(6, 7)}, {6, 7}},
        {"a parent that is gone", {sub(1, 99), sub(2, 1)}, {}},
        {"two rings", {sub(1, 2), sub(2, 1), sub(3, 3), sub(4, {})}, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(panelsInParentLoops(c.panels), c.looped) << c.what;
}

TEST(StorePanels, SwapExchangesTheListedOrderIndexesAndIgnoresUnknownIds) {
    StoreFixture fixture;
    auto& store = fixture.open();
    // The gap between 1 and 4 shows that the two values are exchanged and not renumbered to 1 and
    // 2.
    const qint64 a = store.insertPanel("A", false, {}, 1, {});
    const qint64 b = store.insertPanel("B", false, {}, 4, {});
    store.loadPanels();
    settle(store);
    const auto listed = store.panels();
    store.swapPanelOrder(a, b, listed);
    // This list was taken before the first swap and has no panel 99. The call must leave A at the
    // 4 it has just received.
    store.swapPanelOrder(a, 99, listed);
    store.loadPanels();
    settle(store);
    EXPECT_EQ(panelById(store, a)->orderIndex, 4);
    EXPECT_EQ(panelById(store, b)->orderIndex, 1);
}

TEST(StorePanels, MoveSubPanelMakesItTheLastChildOfItsNewParent) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 p1 = store.addPanel("P1");
    const qint64 p2 = store.addPanel("P2");
    const qint64 moved = store.addSubPanel("M", p1);
    store.addSubPanel("x", p2);
    store.addSubPanel("y", p2);
    store.loadPanels();
    settle(store);
    // P2 already has children at 1 and 2, so the moved panel gets 3.
    store.moveSubPanel(moved, p2, store.panels());
    store.moveSubPanel(p1, p2, store.panels()); // not a sub-panel: refused
    store.loadPanels();
    settle(store);
    EXPECT_EQ(panelById(store, moved)->parentId, p2);
    EXPECT_EQ(panelById(store, moved)->orderIndex, 3);
    EXPECT_FALSE(panelById(store, p1)->parentId.has_value());
}

TEST(StorePanels, MoveBelowShiftsLaterSiblingsAndRefusesInvalidTargets) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 parent = store.addPanel("P");
    const qint64 other = store.addPanel("Other");
    // A starts under another parent, and the children of P have a gap between 3 and 5, so the test
    // covers both the change of parent and the shifting of uneven indexes.
    const qint64 a = store.insertPanel("A", true, other, 1, {});
    const qint64 b = store.insertPanel("B", true, parent, 2, {});
    const qint64 c = store.insertPanel("C", true, parent, 3, {});
    const qint64 d = store.insertPanel("D", true, parent, 5, {});
    // B is at 2, so A takes 3 and the siblings after B each move up by one: C from 3 to 4 and D
    // from 5 to 6, with the gap between them kept.
    store.moveSubPanelBelow(a, b);
    store.moveSubPanelBelow(c, parent); // a top-level target
    store.moveSubPanelBelow(c, 999);    // no such panel
    store.loadPanels();
    settle(store);
    EXPECT_EQ(panelById(store, a)->parentId, parent);
    EXPECT_EQ(panelById(store, a)->orderIndex, 3);
    EXPECT_EQ(panelById(store, b)->orderIndex, 2);
    // Exactly 4 also proves that the two refused moves of C changed nothing.
    EXPECT_EQ(panelById(store, c)->orderIndex, 4);
    EXPECT_EQ(panelById(store, d)->orderIndex, 6);
}

// Moving a panel below its own sub-panel would make it its own parent.
TEST(StorePanels, MoveBelowOwnSubPanelIsRefused) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 top = store.addPanel("Top");
    const qint64 child = store.addSubPanel("Child", top);
    store.moveSubPanelBelow(top, child);
    store.loadPanels();
    settle(store);
    EXPECT_FALSE(panelById(store, top)->parentId.has_value());
    EXPECT_EQ(panelById(store, child)->parentId, top);
    EXPECT_EQ(panelById(store, child)->orderIndex, 1);
}

TEST(StorePanels, DeletingATreeRemovesSubPanelsLinksAndDependantsAndTellsOfShortcuts) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 top = store.addPanel("Top");
    const qint64 keep = store.addPanel("Keep");
    const qint64 s1 = store.addSubPanel("S1", top);
    const qint64 s2 = store.addSubPanel("S2", top);
    int n = 0;
    for (qint64 panel : {top, top, top, s1, s1, s2, s2, keep}) {
        // The links get paths 0 to 7 and, in a new file, row ids 1 to 8, so a link's id is its
        // path number plus one. Links 4 and 5 are in S1, 6 and 7 in S2, and 8 in Keep.
        store.insertAppLink(QString("/apps/%1.desktop").arg(n), panel, n);
        ++n;
    }
    settle(store);
    {
        auto db = fixture.raw();
        // Each dependant table gets a row for a link inside the tree. Only the keyboard row of
        // link 8 belongs to the panel that stays, so it alone must survive.
        db.exec("INSERT INTO link_shortcuts (link_path, link_id, key_code, flags) VALUES ('/apps/3.desktop', "
                "4, 1, 0);"
                "INSERT INTO link_icons (link_id, icon) VALUES (5, x'00');"
                "INSERT INTO swift_mouse_links (link_id, gesture) VALUES (6, 'up');"
                "INSERT INTO swift_keyboard_links (link_id, shortcut) VALUES (7, 'Command');"
                "INSERT INTO swift_keyboard_links (link_id, shortcut) VALUES (8, 'Shift');");
    }
    int notices = 0;
    auto observation =
        NotificationCenter::shared().observe("LinkShortcutsChanged", [&](const QVariantMap&) { ++notices; });
    store.deletePanel(top);
    settle(store);
    EXPECT_EQ(idsOf(store.panels()), (QList<qint64>{keep}));
    ASSERT_EQ(store.links().size(), 1);
    EXPECT_EQ(store.links()[0].path, "/apps/7.desktop");
    auto db = fixture.raw();
    // Counts cannot be negative, so a sum of zero means that each of the three tables is empty.
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM link_shortcuts") +
                  db.number("SELECT COUNT(*) FROM link_icons") +
                  db.number("SELECT COUNT(*) FROM swift_mouse_links"),
              0);
    EXPECT_EQ(db.number("SELECT COUNT(*) FROM swift_keyboard_links"), 1);
    // Three panels and seven links went, but the observers are told once for the whole tree.
    EXPECT_EQ(notices, 1);

    store.deletePanel(keep); // its link has no shortcut row
    settle(store);
    EXPECT_EQ(notices, 1);
}

// A parent loop written by an older version must not make deletion recurse forever.
TEST(StorePanels, DeletingAPanelInAParentLoopEnds) {
    StoreFixture fixture;
    auto& store = fixture.open();
    const qint64 a = store.addPanel("A");
    const qint64 b = store.addSubPanel("B", a);
    // B already has A as its parent, so giving A the parent B closes a ring of two. The row is
    // changed by SQL because the store refuses such a move.
    fixture.raw().exec(
        QString("UPDATE panels SET parent_id = %1 WHERE id = %2").arg(b).arg(a).toUtf8().constData());
    store.deletePanel(a);
    settle(store);
    // Both panels of the ring must be gone, not only the one that was named.
    EXPECT_TRUE(store.panels().isEmpty());
}
