// Resizing the window under the pointer on the simulated desktop.
#include "Base/Localization.h"
#include "MagnetSimFixture.h"

using namespace vl;

class WindowResizeTest : public MagnetSimTest {
protected:
    const WindowResize& resize() { return monitor().resize(); }
};

TEST_F(WindowResizeTest, BottomRightCornerFollowsThePointerFromTheSecondMovement) {
    const auto id = addWindow({100, 100, 600, 400});
    desktop->setPointer({300, 300});
    hold(kAltShift);
    move({310, 310}); // takes the window
    ASSERT_TRUE(resize().isResizingWindow());
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 600, 400));
    settle();
    EXPECT_EQ(toastText(), localized("magnet.settings.magnet_resize.message").arg("Editor"));

    // Inside the window the first resize shrinks it to the pointer.
    move({350, 360});
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 250, 260));
    // Above and left of the origin: 100 x 100 at the same origin.
    move({50, 40});
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 100, 100));
    // Past the visible frame's width: cut to it.
    move({1439, 500});
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 1339, 400));
    release();
    settle();
    EXPECT_FALSE(toastShown());
    EXPECT_FALSE(listensToMoves());
}

TEST_F(WindowResizeTest, SnapsTheRightAndBottomEdges) {
    setGrids({GridType::x2});
    const auto id = addWindow({100, 100, 600, 400});
    desktop->setPointer({280, 300}); // the drag distance away from the first movement
    hold(kAltShift);
    move({300, 300});
    move({710, 455}); // right edge 10 from 720, bottom 7.5 from 462.5
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 620, 362.5));
}

TEST_F(WindowResizeTest, FullScreenWindowIsRefusedForThisPress) {
    const auto full = addWindow({0, 0, 1440, 900}, true);
    desktop->setPointer({300, 300});
    desktop->clearActionLog();
    hold(kAltShift);
    move({310, 310});
    move({500, 500});
    EXPECT_TRUE(resize().hasAttemptedResize());
    EXPECT_EQ(frameOf(full), QRectF(0, 0, 1440, 900));
    EXPECT_TRUE(desktop->actionLog().isEmpty()) << desktop->actionLog().join("; ").toStdString();
    settle();
    EXPECT_FALSE(toastShown());
    release();
    // A normal window in front of it can be resized at the next press.
    const auto normal = addWindow({100, 100, 400, 300});
    desktop->setPointer({280, 300});
    hold(kAltShift);
    move({300, 300});
    move({350, 350});
    EXPECT_EQ(frameOf(normal), QRectF(100, 100, 250, 250));
}

TEST_F(WindowResizeTest, KeepsLookingForAWindowWhileNothingIsUnderThePointer) {
    const auto id = addWindow({100, 100, 400, 300});
    desktop->setPointer({280, 300}); // over the window at the press
    hold(kAltShift);
    move({900, 700}); // first movement finds nothing: no give-up
    EXPECT_FALSE(resize().hasAttemptedResize());
    move({300, 300});
    EXPECT_TRUE(resize().isResizingWindow());
    move({420, 380});
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 320, 280));
}

TEST_F(WindowResizeTest, MaximizedWindowIsUnmaximizedFirst) {
    const auto id = addWindow({0, 25, 1440, 875}, false, true);
    desktop->setPointer({680, 400});
    hold(kAltShift);
    move({700, 400});
    move({800, 600});
    EXPECT_FALSE(desktop->find(id)->maximized);
    EXPECT_EQ(frameOf(id), QRectF(0, 25, 800, 575));
}

TEST_F(WindowResizeTest, PointerOnAnotherScreenPausesUntilTheScreenIsLookedUpAgain) {
    desktop->addScreen({1440, 0, 1920, 1080}, {1440, 0, 1920, 1080});
    const auto id = addWindow({1000, 100, 400, 300});
    desktop->setPointer({1180, 300});
    hold(kAltShift);
    move({1200, 300});
    move({1300, 350});
    EXPECT_EQ(frameOf(id), QRectF(1000, 100, 300, 250));
    move({1600, 400}); // the second screen: not the one looked up a moment ago
    EXPECT_EQ(frameOf(id), QRectF(1000, 100, 300, 250));
    clock->advance(1.1);
    move({1600, 400});
    EXPECT_EQ(frameOf(id), QRectF(1000, 100, 600, 300));
}

TEST_F(WindowResizeTest, StoppingTheMonitorDuringAResizeEndsIt) {
    const auto id = addWindow({100, 100, 400, 300});
    desktop->setPointer({280, 300}); // the drag distance away from the first movement
    hold(kAltShift);
    move({300, 300});
    move({350, 350});
    settle();
    ASSERT_TRUE(toastShown());
    monitor().stop();
    settle();
    EXPECT_FALSE(monitor().isActive());
    EXPECT_FALSE(resize().isMouseMoveListening());
    EXPECT_FALSE(listensToMoves());
    EXPECT_FALSE(toastShown());
    move({500, 500});
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 250, 250));
}
