/*
 * Checks the pure geometry behind sliding, with plain rectangles and no desktop or monitor. The
 * functions follow a window's course: outerEdges finds which screen edges are free, dockInfo picks
 * one of them for the window, hideFrame computes where it is parked, and pointerRevealsWindow
 * decides when it comes back. The remaining tests cover clamping to a screen, the tolerance for
 * comparing frames and the choice of a screen for a point. Most tests are tables whose values sit
 * on either side of a limit, so a changed comparison shows up as one failing row.
 */
#include "Slide/SlideGeometry.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::SlideGeometry;

namespace {

const QRectF screen(0, 0, 1920, 1080);

// Turns an edge into text so that a failed comparison prints a readable name. The switch has no
// default, which lets the compiler warn when an enumerator is added without a case.
const char* name(DockAreaType type) {
    switch (type) {
    case DockAreaType::none:
        return "none";
    case DockAreaType::left:
        return "left";
    case DockAreaType::right:
        return "right";
    case DockAreaType::bottom:
        return "bottom";
    case DockAreaType::leftAndRight:
        return "leftAndRight";
    }
    return "?";
}

} // namespace

TEST(SlideGeometry, EdgeChoice) {
    struct Case {
        const char* what;
        QRectF window;
        double distance;
        std::optional<DockAreaType> expected;
    };
    // The gap is measured from the window's side to the screen's: 1310 + 600 = 1910 leaves 10 on
    // the right, within 15. A window reaching 1970 hangs 50 over and still counts. In a corner the
    // shape decides, with the bottom chosen only if the window is wider than tall.
    const Case cases[] = {
        {"left, far from the rest", {10, 200, 600, 400}, 15, DockAreaType::left},
        {"right", {1910 - 600, 200, 600, 400}, 15, DockAreaType::right},
        {"hanging over the right edge", {1400, 200, 570, 400}, 15, DockAreaType::right},
        {"bottom", {500, 1080 - 400 - 5, 600, 400}, 15, DockAreaType::bottom},
        {"left and bottom, wider than tall", {10, 1080 - 600 - 5, 800, 600}, 15, DockAreaType::bottom},
        {"left and bottom, taller than wide", {10, 1080 - 800 - 5, 600, 800}, 15, DockAreaType::left},
        {"left and bottom, square: the side wins", {10, 1080 - 700 - 5, 700, 700}, 15, DockAreaType::left},
        {"both sides", {5, 100, 1910, 600}, 15, DockAreaType::leftAndRight},
        {"16 from the left with tolerance 15", {16, 200, 600, 400}, 15, std::nullopt},
        {"16 from the left with tolerance 20", {16, 200, 600, 400}, 20, DockAreaType::left},
        {"touching only the top", {500, 0, 600, 400}, 15, std::nullopt},
        {"100 from every edge", {100, 100, 600, 400}, 15, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto dock = dockInfo(c.window, screen, c.distance);
        // Has to be fatal: the comparison below dereferences the expected edge, which is empty for
        // rows where no edge qualifies.
        ASSERT_EQ(dock.has_value(), c.expected.has_value()) << c.what;
        if (dock) {
            EXPECT_STREQ(name(dock->mainDockArea), name(*c.expected)) << c.what;
        }
    }
}

TEST(SlideGeometry, EdgeSidePointsFollowTheWindowSide) {
    const auto left = dockInfo({10, 200, 600, 400}, screen, 15);
    ASSERT_TRUE(left);
    // The points lie on the window's own side, x = 10, not on the screen edge at 0, and run down
    // its height from 200 to 200 + 400 = 600.
    EXPECT_EQ(left->startPoint, QPointF(10, 200));
    EXPECT_EQ(left->endPoint, QPointF(10, 600));
    const auto bottom = dockInfo({500, 675, 600, 400}, screen, 15);
    ASSERT_TRUE(bottom);
    // At the bottom the line is horizontal, at 675 + 400 = 1075, and runs from the window's left
    // side at 500 to its right side at 1100.
    EXPECT_EQ(bottom->startPoint, QPointF(500, 1075));
    EXPECT_EQ(bottom->endPoint, QPointF(1100, 1075));
}

TEST(SlideGeometry, SharedEdgesAreNeverSlideEdges) {
    const QRectF right(1920, 0, 1920, 1080);
    const QRectF below(0, 1080, 1920, 1080);
    const QRectF offset(1920, 900, 1280, 1024); // touches the right edge for its last 180 points
    struct Case {
        const char* what;
        std::vector<QRectF> screens;
        OuterEdges expected;
    };
    // The expected flags are in the order left, right, bottom. Sharing even part of an edge rules
    // out the whole of it: the offset neighbour touches only y 900 to 1080 but blocks the right
    // edge at every height.
    const Case cases[] = {
        {"alone", {screen}, {true, true, true}},
        {"neighbour on the right", {screen, right}, {true, false, true}},
        {"neighbour below", {screen, below}, {true, true, false}},
        {"offset neighbour still shares the edge", {screen, offset}, {true, false, true}},
    };
    for (const auto& c : cases) {
        const auto edges = outerEdges(screen, c.screens);
        EXPECT_EQ(edges.left, c.expected.left) << c.what;
        EXPECT_EQ(edges.right, c.expected.right) << c.what;
        EXPECT_EQ(edges.bottom, c.expected.bottom) << c.what;
    }
    // The same border seen from the neighbour: its left edge is shared too, so neither screen may
    // slide a window across it.
    EXPECT_FALSE(outerEdges(right, {screen, right}).left);

    // A window at the shared right edge is not slid there; at the bottom it still is.
    const auto edges = outerEdges(screen, {screen, right});
    // The window ends at 1910, near enough to slide right on a lone screen; passing the outer
    // edges is what turns the result empty.
    EXPECT_FALSE(dockInfo({1310, 200, 600, 400}, screen, 15, edges));
    const auto corner = dockInfo({1310, 675, 600, 400}, screen, 15, edges);
    ASSERT_TRUE(corner);
    EXPECT_EQ(corner->mainDockArea, DockAreaType::bottom);
}

TEST(SlideGeometry, ShownFrameIsMovedInsideWithoutResizing) {
    // The right side may reach 1920 at most, so x becomes 1920 - 570 = 1350 while the width stays
    // 570.
    EXPECT_EQ(clampedFrame({1400, 200, 570, 400}, screen), QRectF(1350, 200, 570, 400));
    EXPECT_EQ(clampedFrame({-30, -10, 600, 400}, screen), QRectF(0, 0, 600, 400));
    EXPECT_EQ(clampedFrame({100, 900, 600, 400}, screen), QRectF(100, 680, 600, 400));
    // Wider than the screen: flush right.
    EXPECT_EQ(clampedFrame({-10, 0, 2000, 400}, screen), QRectF(-80, 0, 2000, 400));
}

TEST(SlideGeometry, HideFrames) {
    const QRectF shown(300, 200, 600, 400);
    struct Case {
        DockAreaType edge;
        double margin;
        QRectF expected;
    };
    // On the sides the margin is the strip left visible: 1920 - 10 = 1910 on the right, 10 - 600 =
    // -590 on the left. The bottom keeps the larger of the margin and 28, so a margin of 10 gives
    // 1080 - 28 = 1052 and one of 40 gives 1040. Without an edge the frame comes back unchanged.
    const Case cases[] = {
        {DockAreaType::right, 10, {1910, 200, 600, 400}},
        {DockAreaType::left, 10, {-590, 200, 600, 400}},
        {DockAreaType::left, 5, {-595, 200, 600, 400}},
        {DockAreaType::bottom, 10, {300, 1052, 600, 400}}, // at least 28 points stay
        {DockAreaType::bottom, 40, {300, 1040, 600, 400}},
        {DockAreaType::none, 10, shown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hideFrame(c.edge, shown, screen, c.margin), c.expected) << name(c.edge) << " " << c.margin;
}

TEST(SlideGeometry, PointerRevealsOnlyAtTheEdgeAlongTheWindow) {
    const QRectF shown(1320, 200, 600, 400);
    struct Case {
        QPointF pointer;
        DockAreaType edge;
        bool reveals;
    };
    // With a tolerance of 15 the limits are inclusive: x from 1905 on the right, x up to 15 on the
    // left, y from 1065 at the bottom. The pointer must also be within the shown frame's extent
    // along that edge, ends included, so y = 600 reveals and 601 does not. The combined edge never
    // reveals.
    const Case cases[] = {
        {{1905, 300}, DockAreaType::right, true},    {{1904, 300}, DockAreaType::right, false},
        {{1919, 199}, DockAreaType::right, false}, // above the window
        {{1919, 601}, DockAreaType::right, false}, // below it
        {{1919, 600}, DockAreaType::right, true},    {{15, 300}, DockAreaType::left, true},
        {{16, 300}, DockAreaType::left, false},      {{1400, 1065}, DockAreaType::bottom, true},
        {{1300, 1079}, DockAreaType::bottom, false}, {{1400, 1079}, DockAreaType::leftAndRight, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pointerRevealsWindow(c.pointer, c.edge, shown, screen, 15), c.reveals)
            << c.pointer.x() << "," << c.pointer.y() << " " << name(c.edge);
}

TEST(SlideGeometry, HiddenMeansWithinThreePointsOfTheHideFrame) {
    HiddenWindow record;
    record.hideBounds = QRectF(1910, 200, 600, 400);
    record.showBounds = QRectF(1320, 200, 600, 400);
    // Positions 2.9 points off still count, and so does a size that differs by 2, which absorbs
    // small deviations in the frame a window really gets.
    EXPECT_TRUE(isHidden(record, {1912.9, 197.1, 602, 398}));
    // Exactly 3 points off is already too far, so the limit is exclusive.
    EXPECT_FALSE(isHidden(record, {1913, 200, 600, 400}));
    EXPECT_TRUE(hasReachedShowFrame(record, {1320, 202, 600, 400}));
    // A window still at its hide frame has not arrived, which keeps the two states distinct.
    EXPECT_FALSE(hasReachedShowFrame(record, {1910, 200, 600, 400}));
}

TEST(SlideGeometry, ScreenForAPointFallsBackToTheFirstScreen) {
    const std::vector<ScreenRect> screens = {{screen, screen, 1}, {{1920, 0, 1280, 1024}, {}, 1}};
    EXPECT_EQ(screenFor({2000, 10}, screens)->frame, screens[1].frame);
    // No screen contains this point, so the first in the list is used; the order of the list
    // therefore matters.
    EXPECT_EQ(screenFor({-50, -50}, screens)->frame, screen);
    // With no screens at all there is nothing to fall back to and the result is empty, so callers
    // have to check it before use.
    EXPECT_FALSE(screenFor({0, 0}, {}));
}
