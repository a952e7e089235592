// Snap lines and snapping of origins and sizes, against the worked numbers of a 1440 x 900 screen
// whose top 25 points are taken by a panel.
#include "Magnet/WindowMagnet.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vl;
using namespace vl::WindowMagnet;

namespace {

// Spans x 0 to 1440 and y 25 to 900, which puts the middle lines at 720 and at 25 + 875 / 2 =
// 462.5.
const QRectF kArea(0, 25, 1440, 875);
const GridSet kTwoByTwo{GridType::x2};
const GridSet kDefaults{GridType::x8, GridType::x10, GridType::x12};

} // namespace

TEST(GridLines, EdgesAlwaysAndEachGridsBoundariesOnce) {
    struct Case {
        const char* name;
        GridSet grids;
        std::vector<double> vertical;
        // Left empty where a row checks the vertical lines only.
        std::vector<double> horizontal;
    };
    const std::vector<Case> cases = {
        {"none", GridSet{}, {0, 1440}, {25, 900}},
        {"2x2", kTwoByTwo, {0, 720, 1440}, {25, 462.5, 900}},
        // 3 columns, 2 rows.
        {"3x2", GridSet{GridType::x3x2}, {0, 480, 960, 1440}, {25, 462.5, 900}},
        {"4x2", GridSet{GridType::x4x2}, {0, 360, 720, 1080, 1440}, {25, 462.5, 900}},
        // Shared boundaries (1/2 of 2x2 and 2/4 of 4x4) appear once.
        {"2x2+4x4",
         GridSet{GridType::x2, GridType::x4},
         {0, 360, 720, 1080, 1440},
         {25, 243.75, 462.5, 681.25, 900}},
        {"defaults",
         kDefaults,
         {0,   120, 144, 180, 240,  288,  360,  432,  480,  540,  576,  600, 720,
          840, 864, 900, 960, 1008, 1080, 1152, 1200, 1260, 1296, 1320, 1440},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GridLines lines = gridLines(kArea, c.grids);
        // The whole list is compared, so order and repeats count too. In the defaults row the
        // columns are 180, 144 and 120 wide; 360, for instance, is both 2 x 180 and 3 x 120 but
        // may appear once.
        EXPECT_EQ(lines.vertical, c.vertical);
        if (!c.horizontal.empty()) {
            EXPECT_EQ(lines.horizontal, c.horizontal);
        }
    }
    // Every grid on: the boundaries of 2, 3, 4, 6, 8, 10 and 12 columns, without repeats.
    const GridLines all = gridLines(kArea, GridSet::all());
    // The same count as for the defaults: the boundaries of 2, 3, 4 and 6 columns all fall on
    // those of 12. The 8, 10 and 12 columns give 7 + 9 + 11 = 27 inner boundaries, less 4 repeats
    // at 360, 720 (twice) and 1080, plus the 2 edges.
    EXPECT_EQ(all.vertical.size(), 25u);
    EXPECT_TRUE(std::is_sorted(all.vertical.begin(), all.vertical.end()));
    // Finds equal neighbours only, so it proves there are no repeats only together with the sorted
    // check above.
    EXPECT_EQ(std::adjacent_find(all.vertical.begin(), all.vertical.end()), all.vertical.end());
}

TEST(GridSnapping, ThresholdAndAreaFollowTheVisibleFrame) {
    EXPECT_DOUBLE_EQ(threshold(kArea), 19.6875);
    // The full frame comes first, then the visible one. The snapping area is the visible one, so
    // windows snap below the panel at y 25 and not at the screen's top.
    const ScreenRect screen{{0, 0, 1440, 900}, {0, 25, 1440, 875}};
    EXPECT_EQ(snappingArea(screen), kArea);
    // A screen placed elsewhere keeps its own visible frame, in the same global coordinates.
    const ScreenRect above{{200, -1080, 1920, 1080}, {200, -1080, 1920, 1040}};
    EXPECT_EQ(snappingArea(above), QRectF(200, -1080, 1920, 1040));
}

TEST(GridSnapping, OriginTable) {
    struct Case {
        const char* name;
        GridSet grids;
        QRectF window;
        // One flag for both axes: it is true as soon as either has snapped.
        bool snapped;
        // An axis that did not snap keeps its proposed value. One snapped by its far edge gets the
        // line minus the window's length: a right edge at 730 goes to 720, so a 700 wide window
        // starts at 20.
        QPointF origin;
    };
    // The limit itself still snaps. The value has an exact binary form, so 720 + t lies exactly on
    // the limit and 0.001 more lies outside it.
    const double t = 19.6875;
    const std::vector<Case> cases = {
        {"both edges to the area's corner", kTwoByTwo, {10, 40, 700, 400}, true, {0, 25}},
        {"right and bottom edges snap when left and top are far",
         kTwoByTwo,
         {30, 300, 700, 150},
         true,
         {20, 312.5}},
        {"first line upwards wins, not the nearest", kDefaults, {132, 300, 600, 400}, true, {120, 287.5}},
        {"left edge exactly at the threshold snaps", kTwoByTwo, {720 + t, 200, 100, 100}, true, {720, 200}},
        {"a little farther does not",
         kTwoByTwo,
         {720 + t + 0.001, 200, 100, 100},
         false,
         {720 + t + 0.001, 200}},
        {"left edge beats a closer right edge", kTwoByTwo, {15, 200, 700, 100}, true, {0, 200}},
        {"top edge beats a closer bottom edge", kTwoByTwo, {300, 40, 100, 420}, true, {300, 25}},
        {"wider than the area: left edge first", kTwoByTwo, {5, 200, 2000, 100}, true, {0, 200}},
        {"no grid: only the area's edges", GridSet{}, {700, 850, 100, 40}, true, {700, 860}},
        {"nothing near", kTwoByTwo, {300, 200, 100, 100}, false, {300, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OriginSnap snap = snapOrigin(c.window, kArea, c.grids);
        EXPECT_EQ(snap.snapped, c.snapped);
        EXPECT_DOUBLE_EQ(snap.x, c.origin.x());
        EXPECT_DOUBLE_EQ(snap.y, c.origin.y());
    }
}

// The origin stays fixed and only the right and bottom edges look for lines, so a snapped width is
// the line minus x: 720 - 30 = 690. In the first row the top edge is 15 from the area's edge, yet
// the height stays 150.
TEST(GridSnapping, SizeTable) {
    struct Case {
        const char* name;
        QRectF window;
        // Unlike an origin snap, a size snap reports each axis separately as well.
        bool widthSnapped, heightSnapped;
        QSizeF size;
    };
    const std::vector<Case> cases = {
        {"right edge to the middle line", {30, 40, 700, 150}, true, false, {690, 150}},
        {"bottom edge to the middle line", {300, 300, 100, 170}, false, true, {100, 162.5}},
        {"both to the area's far corner", {300, 300, 1130, 590}, true, true, {1140, 600}},
        // A proposed 100 whose right edge lies just past a line ends narrower than 100.
        {"snapped below the minimum", {630, 300, 100, 100}, true, false, {90, 100}},
        {"nothing near", {300, 300, 200, 100}, false, false, {200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SizeSnap snap = snapSize(c.window, kArea, kTwoByTwo);
        EXPECT_EQ(snap.widthSnapped, c.widthSnapped);
        EXPECT_EQ(snap.heightSnapped, c.heightSnapped);
        // The combined flag must agree with the two separate ones in every row, including the one
        // where neither is set.
        EXPECT_EQ(snap.snapped, c.widthSnapped || c.heightSnapped);
        EXPECT_DOUBLE_EQ(snap.width, c.size.width());
        EXPECT_DOUBLE_EQ(snap.height, c.size.height());
    }
}
