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
