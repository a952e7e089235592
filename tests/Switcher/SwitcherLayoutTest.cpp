#include "Switcher/SwitcherLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vl;

TEST(SwitcherGrid, ColumnsFollowTheItemsPerColumn) {
    struct Case {
        int count;
        double perColumn;
        int columns;
        int lastColumnRows;
    };
    const Case cases[] = {{11, 8, 2, 3}, {10, 4, 3, 2}, {8, 8, 1, 8}, {1, 8, 1, 1}};
    for (const Case& c : cases) {
        const SwitcherGrid grid = switcherGrid(c.count, SwitcherSize::medium, 300, c.perColumn);
        ASSERT_EQ(int(grid.items.size()), c.count);
        EXPECT_DOUBLE_EQ(grid.panelSize.width(), c.columns * 300 + 16) << c.count << "/" << c.perColumn;
        int last = 0;
        for (const QRectF& item : grid.items)
            if (item.left() == 8 + (c.columns - 1) * 300) ++last;
        EXPECT_EQ(last, c.lastColumnRows) << c.count << "/" << c.perColumn;
    }
    // Eleven windows with the defaults: two columns of 300 and a margin of 8 on each side.
    EXPECT_DOUBLE_EQ(switcherGrid(11, SwitcherSize::medium, 300, 8).panelSize.width(), 616);
    // No windows: the not-found text in one column.
    EXPECT_DOUBLE_EQ(switcherGrid(0, SwitcherSize::medium, 300, 8).panelSize.width(), 316);
}

TEST(SwitcherGrid, SizesAndDirections) {
    const SwitcherMetrics small = switcherMetrics(SwitcherSize::small);
    EXPECT_EQ(small.icon, 34);
    EXPECT_EQ(small.font, 10);
    EXPECT_EQ(small.margin, 6);
    EXPECT_DOUBLE_EQ(small.dot, 8.5);

    // "Left": the first column is the rightmost.
    const SwitcherGrid left = switcherGrid(10, SwitcherSize::medium, 300, 8, "Left");
    EXPECT_GT(left.items[0].left(), left.items[9].left());
    // "Up": the first item at the bottom; the shorter column aligned to the bottom.
    const SwitcherGrid up = switcherGrid(10, SwitcherSize::medium, 300, 8, "Up");
    EXPECT_DOUBLE_EQ(up.items[0].bottom(), up.panelSize.height() - 8);
    EXPECT_DOUBLE_EQ(up.items[8].bottom(), up.panelSize.height() - 8);
    EXPECT_LT(up.items[7].top(), up.items[0].top());
}

TEST(SwitcherGrid, ValuesThatCannotFormColumnsStillGiveAPanel) {
    for (double perColumn : {0.0, -3.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        const SwitcherGrid grid = switcherGrid(5, SwitcherSize::medium, 300, perColumn);
        EXPECT_EQ(grid.items.size(), 5u);
        EXPECT_TRUE(std::isfinite(grid.panelSize.width()));
    }
    EXPECT_TRUE(std::isfinite(switcherGrid(3, SwitcherSize::large, std::nan(""), 8).panelSize.width()));
}

TEST(SwitcherOrigin, AnchoredByDirectionAndKeptOnScreen) {
    const QRectF visible(0, 25, 1440, 875);
    const QSizeF panel(316, 200);
    struct Case {
        QPointF anchor;
        const char* direction;
        QPointF origin;
    };
    const Case cases[] = {
        {{700, 500}, "", {542, 400}},        // centred on the pointer
        {{700, 500}, "Up", {542, 300}},      // its lower edge at the pointer
        {{700, 500}, "Down", {542, 500}},    // its upper edge at the pointer
        {{700, 500}, "Left", {384, 400}},    // its right edge at the pointer
        {{700, 500}, "Right", {700, 400}},   // its left edge at the pointer
        {{700, 100}, "Up", {542, 25}},       // near the top: pushed down into the visible frame
        {{1400, 880}, "Right", {1124, 700}}, // bottom-right corner: pulled back in
        {{5, 500}, "Left", {0, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(switcherOrigin(c.anchor, panel, c.direction, visible), c.origin)
            << c.direction << " at " << c.anchor.x() << "," << c.anchor.y();
    EXPECT_EQ(switcherOrigin({10, 10}, panel, "Up", std::nullopt),
              QPointF(-148, -190)); // no screen: no clamp
}

TEST(SwitcherGrid, ManyWindowsStayInsideTheScreenAndEveryItemCanBeScrolledTo) {
    struct Case {
        const char* what;
        int count;
        SwitcherSize size;
        double width, perColumn;
        QSizeF screen;
        const char* direction;
    };
    const Case cases[] = {
        {"100 windows, defaults, 1920x1080", 100, SwitcherSize::medium, 300, 8, {1920, 1040}, ""},
        {"100 windows, large, 20 per column, 1366x768", 100, SwitcherSize::large, 600, 20, {1366, 738}, ""},
        {"100 windows opening leftwards", 100, SwitcherSize::small, 300, 8, {1920, 1040}, "Left"},
        {"100 windows opening upwards", 100, SwitcherSize::medium, 300, 20, {1280, 700}, "Up"},
        {"a screen narrower than one column", 5, SwitcherSize::medium, 600, 8, {400, 300}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SwitcherGrid grid = switcherGrid(c.count, c.size, c.width, c.perColumn, c.direction, c.screen);
        EXPECT_LE(grid.panelSize.width(), c.screen.width());
        EXPECT_LE(grid.panelSize.height(), c.screen.height());
        ASSERT_EQ(int(grid.items.size()), c.count);
        const QRectF panel(QPointF(), grid.panelSize);
        // Walking the selection through every item, as the shortcut does, keeps it on show.
        int first = grid.firstColumnShowing(0, 0);
        EXPECT_TRUE(grid.shownFrame(0, first)) << "the first item is on show at the opening";
        for (int index = 0; index < c.count; ++index) {
            first = grid.firstColumnShowing(index, first);
            const auto frame = grid.shownFrame(index, first);
            ASSERT_TRUE(frame) << "item " << index;
            EXPECT_TRUE(panel.contains(*frame)) << "item " << index;
        }
    }
}

TEST(SwitcherGrid, ScrollingMovesAsLittleAsItCan) {
    // 100 windows of 8 rows: 13 columns, 6 of them on show on a 1920-point screen.
    const SwitcherGrid grid = switcherGrid(100, SwitcherSize::medium, 300, 8, {}, QSizeF(1920, 1040));
    EXPECT_EQ(grid.columns, 13);
    EXPECT_EQ(grid.visibleColumns, 6);
    EXPECT_DOUBLE_EQ(grid.panelSize.width(), 6 * 300 + 16);
    EXPECT_EQ(grid.firstColumnShowing(47, 0), 0);  // column 5: already on show
    EXPECT_EQ(grid.firstColumnShowing(48, 0), 1);  // column 6: one column on
    EXPECT_EQ(grid.firstColumnShowing(99, 1), 7);  // the last column at the right edge
    EXPECT_EQ(grid.firstColumnShowing(0, 7), 0);   // wrapped round to the first
    EXPECT_EQ(grid.firstColumnShowing(-1, 20), 7); // nothing selected: kept within range
    EXPECT_FALSE(grid.shownFrame(48, 0));
    EXPECT_EQ(grid.shownFrame(48, 1), QRectF(8 + 5 * 300, 8, 300, 58));

    // Too many rows for the screen's height: columns hold fewer.
    const SwitcherGrid tall = switcherGrid(30, SwitcherSize::medium, 300, 20, {}, QSizeF(1920, 600));
    EXPECT_EQ(tall.panelSize.height(), 10 * 58 + 16);
    EXPECT_EQ(tall.columns, 3);
    // Without a screen the grid is laid out as asked.
    EXPECT_EQ(switcherGrid(100, SwitcherSize::medium, 300, 8).visibleColumns, 13);
}
