// Screen order, the screen a window belongs to, relative and target frames, the screen
// mapping of a restore and the validation of stored values.
#include "Space/SpaceGeometry.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vl;
using namespace vl::SpaceGeometry;

namespace {

// Checks the SpaceGeometry functions on plain rectangles, without a desktop behind them. They
// build on each other as in a restore: sortedScreens decides which index a screen has,
// relativeFrame stores a window against its screen's origin, mapScreens pairs saved indexes with
// current ones, and targetFrame uses that pairing to get an absolute frame back. A mapping is
// valid just for the screen list it was made from, so the same sorted list must go to both
// mapScreens and targetFrame. The builder gives a screen two equal rectangles, so no result here
// depends on a difference between them.
ScreenRect screen(double x, double y, double w, double h) {
    return {QRectF(x, y, w, h), QRectF(x, y, w, h), 1.0};
}

// Saved screens get the origin 0,0 wherever the current ones lie, so a match in these tests can
// rest on index and size but not on position.
ScreenInfo savedScreen(qint64 index, double w, double h) {
    return {index, QRectF(0, 0, w, h), false};
}

} // namespace

TEST(SpaceGeometry, ScreensAreOrderedByXThenByY) {
    // The input is out of order and has a screen at a negative x, which must come first: zero is
    // not treated as the left end.
    const auto sorted = sortedScreens({screen(1440, 0, 1920, 1080), screen(0, 900, 1440, 900),
                                       screen(0, 0, 1440, 900), screen(-1280, 100, 1280, 1024)});
    ASSERT_EQ(sorted.size(), 4u);
    EXPECT_EQ(sorted[0].frame.x(), -1280);
    EXPECT_EQ(sorted[1].frame, QRectF(0, 0, 1440, 900)); // same x: the smaller y first
    EXPECT_EQ(sorted[2].frame, QRectF(0, 900, 1440, 900));
    EXPECT_EQ(sorted[3].frame.x(), 1440);
}

TEST(SpaceGeometry, AWindowBelongsToTheScreenHoldingMostOfIt) {
    const std::vector<ScreenRect> screens{screen(0, 0, 1000, 800), screen(1000, 0, 1000, 800)};
    // The overlap decides, not the corner where the window starts. The second window begins on
    // screen 0, but 200 of its 300 points of width lie on screen 1.
    struct Case {
        QRectF bounds;
        int expected;
    } cases[] = {
        {QRectF(100, 100, 300, 200), 0},
        {QRectF(900, 100, 300, 200), 1},   // 100 on the left, 200 on the right
        {QRectF(900, 100, 200, 200), 0},   // equal parts: the lower index
        {QRectF(5000, 5000, 100, 100), 0}, // on no screen at all
    };
    for (const auto& c : cases)
        EXPECT_EQ(screenIndexOfWindow(c.bounds, screens), c.expected) << c.bounds.x();
}

TEST(SpaceGeometry, RelativeFramesComeBackOnAMovedScreenOfTheSameSize) {
    const std::vector<ScreenRect> before{screen(0, 0, 1440, 900), screen(1440, 200, 1920, 1080)};
    const QRectF window(1500, 260, 800, 600);
    // The origin of screen 1 is subtracted: 1500 - 1440 = 60 and 260 - 200 = 60, with the size
    // kept.
    const QRectF relative = relativeFrame(1, window, before);
    EXPECT_EQ(relative, QRectF(60, 60, 800, 600));
    EXPECT_EQ(relativeFrame(5, window, before), window); // unknown index: unchanged

    // The second screen now sits left of the first, higher up.
    const std::vector<ScreenRect> after =
        sortedScreens({screen(0, 0, 1440, 900), screen(-1920, -300, 1920, 1080)});
    // Sorting puts the moved screen first, so saved screen 1 is now current screen 0, found by its
    // size. Adding its origin gives -1920 + 60 = -1860 and -300 + 60 = -240.
    WindowSnapshot saved;
    saved.screenIndex = 1;
    saved.relativeFrame = relative;
    const auto mapping = mapScreens({savedScreen(0, 1440, 900), savedScreen(1, 1920, 1080)}, after);
    EXPECT_EQ(targetFrame(saved, mapping, after), QRectF(-1860, -240, 800, 600));
    // An index missing from the mapping gives no frame at all, so the caller has to handle a
    // window without a target. This differs from relativeFrame, which returns the window
    // unchanged.
    saved.screenIndex = 7;
    EXPECT_FALSE(targetFrame(saved, mapping, after).has_value());
}

TEST(SpaceGeometry, ScreensMapBySameIndexFirstThenByFirstFreeScreenOfTheSameSize) {
    using Mapping = std::map<qint64, int>;
    const QList<ScreenInfo> savedEqual{savedScreen(0, 1440, 900), savedScreen(1, 1440, 900)};
    const QList<ScreenInfo> savedMixed{savedScreen(0, 1440, 900), savedScreen(1, 1920, 1080)};
    // Every current screen is used at most once. With one 1440 by 900 screen left, saved screen 0
    // takes it by index and saved screen 1, though equal in size, stays out of the map. When the
    // sizes are swapped, neither index fits and both are paired by size.
    struct Case {
        const char* name;
        QList<ScreenInfo> saved;
        std::vector<ScreenRect> current;
        Mapping expected;
    } cases[] = {
        {"only the first screen left", savedEqual, {screen(0, 0, 1440, 900)}, {{0, 0}}},
        {"equal sizes keep their positions",
         savedEqual,
         {screen(0, 0, 1440, 900), screen(1440, 0, 1440, 900)},
         {{0, 0}, {1, 1}}},
        {"different sizes swapped",
         savedMixed,
         {screen(0, 0, 1920, 1080), screen(1920, 0, 1440, 900)},
         {{0, 1}, {1, 0}}},
        {"one point off is another size",
         savedMixed,
         {screen(0, 0, 1441, 900), screen(1441, 0, 1920, 1079)},
         {}},
        {"index out of range still maps by size",
         {savedScreen(4, 1440, 900)},
         {screen(0, 0, 1440, 900)},
         {{4, 0}}},
        {"no saved screens", {}, {screen(0, 0, 1440, 900)}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapScreens(c.saved, c.current), c.expected) << c.name;
}

TEST(SpaceGeometry, AFrameWithinFivePointsNeedsNoMove) {
    // The limit is inclusive and applies to x, y, width and height separately: the first frame is
    // off by exactly 5 in all four and passes, while 5.5 in a single one fails.
    const QRectF target(100, 100, 800, 600);
    EXPECT_TRUE(withinTolerance(QRectF(105, 95, 805, 595), target));
    EXPECT_FALSE(withinTolerance(QRectF(105.5, 100, 800, 600), target));
    EXPECT_FALSE(withinTolerance(QRectF(100, 100, 800, 594.5), target));
}

TEST(SpaceGeometry, SnapshotsWithValuesNoDesktopHasAreRejected) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Screen and window are otherwise acceptable, so a rejection comes from the frame or index
    // passed in.
    const auto withWindow = [](QRectF relative, qint64 screenIndex) {
        SpaceTable space;
        space.screens = {{0, QRectF(0, 0, 1440, 900), true}};
        space.windows = {{"org.example.Editor", "Editor", relative, screenIndex, false, std::nullopt, {}}};
        return space;
    };
    // An empty result means acceptable. A negative offset must pass, because a window may hang
    // over the left edge of its screen.
    EXPECT_FALSE(invalidValues(withWindow(QRectF(-50, 10, 800, 600), 0)));
    // Besides NaN and infinity, this covers an empty width, a negative height, a position far off
    // any desktop, and screen indexes below and above the accepted range.
    const SpaceTable bad[] = {
        withWindow(QRectF(nan, 0, 800, 600), 0),  withWindow(QRectF(0, 0, inf, 600), 0),
        withWindow(QRectF(0, 0, 0, 600), 0),      withWindow(QRectF(0, 0, 800, -5), 0),
        withWindow(QRectF(3e6, 0, 800, 600), 0),  withWindow(QRectF(0, 0, 800, 600), -1),
        withWindow(QRectF(0, 0, 800, 600), 1000),
    };
    for (const auto& space : bad)
        EXPECT_TRUE(invalidValues(space).has_value()) << space.windows[0].relativeFrame.x();
    SpaceTable badScreen = withWindow(QRectF(0, 0, 800, 600), 0);
    // The window here is acceptable, so the rejection must come from the screen list, whose
    // indexes are checked too.
    badScreen.screens[0].screenIndex = 99;
    EXPECT_TRUE(invalidValues(badScreen).has_value());
}
