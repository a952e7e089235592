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

// A 2x desktop's odd pixels are half points: a window that cannot stand on them stays where it
// was rather than jump two pixels (at the screen's edge, off it) for a pointer's one-pixel wobble.
TEST(BrowserDragArea, AHalfPointGoesTowardsWhereTheWindowStarted) {
    const struct {
        QPointF at, from;
        QPoint expected;
    } cases[] = {
        {{-0.5, 24.5}, {0, 25}, {0, 25}},          // a pixel up and left of a window at 0,25
        {{0.5, 25.5}, {0, 25}, {0, 25}},           // a pixel down and right
        {{10.5, 30.5}, {0, 60}, {10, 31}},         // further on, each the side of its own start
        {{-3.4, 7.6}, {0, 0}, {-3, 8}},            // not a half: the nearest, as before
        {{100.333, 99.667}, {90, 90}, {100, 100}}, // a 1.5x desktop's thirds
    };
    for (const auto& c : cases)
        EXPECT_EQ(DraggableArea::wholePoints(c.at, c.from), c.expected) << c.at.x() << "," << c.at.y();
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
