// The frames a drag on the browser window's bar and on its grip give, from the pointer's travel.
#include "Browser/BrowserDragArea.h"

#include <gtest/gtest.h>

using namespace vl;

TEST(BrowserDragArea, TheWindowMovesByThePointersTravelInWholePoints) {
    const QPoint start(200, 120);
    EXPECT_EQ(DraggableArea::movedTopLeft(start, {500, 141}, {500, 141}), start); // a click, no motion
    EXPECT_EQ(DraggableArea::movedTopLeft(start, {500, 141}, {560, 181}), QPoint(260, 160));
    EXPECT_EQ(DraggableArea::movedTopLeft(start, {500, 141}, {380, 41}), QPoint(80, 20));
    // Off the screen's edge as far as the pointer went.
    EXPECT_EQ(DraggableArea::movedTopLeft(start, {500, 141}, {0, 0}), QPoint(-300, -21));
    // Half points (a 2x desktop's odd pixels) round to the nearest point.
    EXPECT_EQ(DraggableArea::movedTopLeft(start, {500.5, 141}, {530, 170.5}), QPoint(230, 150));
}

// A window moves by whole points. The press comes in the window's points (on a 2x desktop an odd
// pixel rounded up to the next point), the pointer's later places in pixels: both ends are taken
// to their points, or a pixel between them would move the window a point (at the screen's edge,
// off it) or keep it a point short.
TEST(BrowserDragArea, TheTravelIsCountedInTheWindowsWholePoints) {
    const QPointF origin(200, 120);
    const struct {
        const char* name;
        QPointF press, pointer;
        qreal scale;
        QPoint expected;
    } cases[] = {
        {"2x, no travel, the press on an odd pixel", {687, 245}, {687, 245}, 2, {0, 0}},
        {"2x, no travel, the press rounded to the next point", {688, 246}, {687, 245}, 2, {0, 0}},
        {"2x, 24 pixels right and down", {688, 246}, {711, 269}, 2, {12, 12}},
        {"2x, 24 pixels left and up", {688, 246}, {663, 221}, 2, {-12, -12}},
        {"2x, a pixel left of the window", {688, 246}, {199, 119}, 2, {-244, -63}},
        {"1x, every pixel", {500, 141}, {437, 160}, 1, {-63, 19}},
        {"1.5x, whole points", {500, 141}, {530, 171}, 1.5, {20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DraggableArea::travelInPoints(origin, c.press, c.pointer, c.scale), c.expected);
    }
}

TEST(BrowserDragArea, TheGripMovesTheBottomRightCornerWithinTheMinimumAndTheWorkArea) {
    const QSize minimum(400, 300);
    const QRect work(0, 0, 1920, 1050); // a panel below
    const QRect start(200, 120, 900, 640);
    const struct {
        const char* name;
        QPointF delta;
        QRect expected;
    } cases[] = {
        {"no motion", {0, 0}, start},
        {"larger", {80, 60}, QRect(200, 120, 980, 700)},
        {"smaller", {-100, -40}, QRect(200, 120, 800, 600)},
        {"up and left past the minimum", {-600, -500}, QRect(200, 120, 400, 300)},
        {"past the work area's corner", {2000, 2000}, QRect(200, 120, 1720, 930)},
        {"wider, lower than the minimum", {300, -900}, QRect(200, 120, 1200, 300)},
        {"half points round", {10.5, -0.4}, QRect(200, 120, 911, 640)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResizeHandle::resizedFrame(start, c.delta, minimum, work), c.expected);
    }
    // A window standing past the work area's corner: the minimum, never less.
    EXPECT_EQ(ResizeHandle::resizedFrame(QRect(1700, 900, 500, 400), {10, 10}, minimum, work),
              QRect(1700, 900, 400, 300));
}
