// How a dragged or resized window follows the pointer, across screens that are offset or
// stacked, in the one global top-left coordinate system.
#include "Magnet/MagnetGeometry.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::MagnetGeometry;

namespace {

const ScreenRect kMain{{0, 0, 1440, 900}, {0, 25, 1440, 875}};
// Right of the main screen and 300 points lower.
const ScreenRect kOffset{{1440, 300, 1920, 1080}, {1440, 300, 1920, 1040}};
// Above the main screen.
const ScreenRect kAbove{{0, -1080, 1920, 1080}, {0, -1080, 1920, 1080}};
const GridSet kTwoByTwo{GridType::x2};

} // namespace

TEST(MagnetGeometry, ScreenOfAFrameIsPickedByItsCentre) {
    const std::vector<ScreenRect> screens{kMain, kOffset, kAbove};
    struct Case {
        const char* name;
        QRectF frame;
        std::optional<ScreenRect> screen;
    };
    const std::vector<Case> cases = {
        {"main", {100, 100, 400, 300}, kMain},
        {"offset screen, below the main screen's bottom", {1500, 950, 400, 300}, kOffset},
        {"stacked above", {100, -600, 400, 300}, kAbove},
        {"centre on no screen: the primary", {1500, 50, 100, 100}, kMain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(screenForFrame(c.frame, screens), c.screen);
    }
    EXPECT_EQ(screenForFrame({0, 0, 10, 10}, {}), std::nullopt);
    EXPECT_EQ(screenAtPoint({1500, 350}, screens), kOffset);
    EXPECT_EQ(screenAtPoint({5000, 5000}, screens), kMain);
}

TEST(MagnetGeometry, DragFollowsThePointerAndSnapsOnTheScreenItIsOn) {
    const std::vector<ScreenRect> screens{kMain, kOffset, kAbove};
    const QRectF start(300, 300, 400, 200);
    struct Case {
        const char* name;
        GridSet grids;
        QPointF pointer; // the drag began at (500, 400)
        QPointF origin;
    };
    const std::vector<Case> cases = {
        {"right and down by the pointer's move, no grid", GridSet{}, {530, 420}, {330, 320}},
        {"no grid: not even the edges pull", GridSet{}, {212, 322}, {12, 222}},
        {"main screen's lines", kTwoByTwo, {212, 322}, {0, 222}},
        // On the offset screen: its left edge 1440, its middle 1440 + 960 = 2400, its top 300.
        {"offset screen's own lines", kTwoByTwo, {1650, 410}, {1440, 300}},
        {"offset screen's middle line", kTwoByTwo, {2595, 650}, {2400, 550}},
        // The screen above: its top at -1080 and middle row at -540.
        {"stacked screen's lines", kTwoByTwo, {210, -970}, {0, -1080}},
        {"stacked screen's middle row", kTwoByTwo, {500, -455}, {300, -540}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dragOrigin(start, {500, 400}, c.pointer, screens, c.grids), c.origin);
    }
}

TEST(MagnetGeometry, ResizeFollowsThePointerWithinItsBounds) {
    const std::vector<ScreenRect> main{kMain};
    // The bottom-right corner goes to the pointer; above or left of the origin gives 100 x 100.
    EXPECT_EQ(sizeForPointer({300, 300}, {650, 480}), QSizeF(350, 180));
    EXPECT_EQ(sizeForPointer({300, 300}, {250, 100}), QSizeF(100, 100));

    struct Case {
        const char* name;
        GridSet grids;
        QSizeF proposed;
        QSizeF size;
    };
    const std::vector<Case> cases = {
        {"nothing near a line: as proposed", kTwoByTwo, {200, 100}, {200, 100}},
        {"wider than the visible frame: cut", GridSet{}, {1600, 100}, {1440, 100}},
        {"snapped width, other side kept without the cut", kTwoByTwo, {410, 3000}, {420, 3000}},
        {"snapped below the minimum", kTwoByTwo, {100, 100}, {90, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPointF origin = c.proposed == QSizeF(100, 100) ? QPointF(630, 300) : QPointF(300, 300);
        EXPECT_EQ(resizedSize(origin, c.proposed, main, c.grids), c.size);
    }
    // A screen whose visible frame is lower than 100 points still gives a 100-point height.
    const ScreenRect low{{0, 0, 800, 600}, {0, 0, 800, 80}};
    EXPECT_EQ(resizedSize({10, 10}, {200, 150}, {low}, GridSet{}), QSizeF(200, 100));
    // Without screens the proposal stands.
    EXPECT_EQ(resizedSize({10, 10}, {5000, 150}, {}, kTwoByTwo), QSizeF(5000, 150));
}
