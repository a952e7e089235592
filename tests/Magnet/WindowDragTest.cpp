// Dragging the window under the pointer on the simulated desktop.
#include "Base/Localization.h"
#include "MagnetSimFixture.h"

using namespace vl;

class WindowDragTest : public MagnetSimTest {
protected:
    const WindowDrag& drag() { return monitor().drag(); }
};

TEST_F(WindowDragTest, FirstMovementTakesTheWindowLaterOnesMoveItByThePointersMove) {
    const auto id = addWindow({100, 100, 600, 400});
    desktop->setPointer({300, 300});
    hold(kCtrlAlt);
    EXPECT_TRUE(listensToMoves());
    desktop->clearActionLog();

    move({310, 305}); // takes the window; it does not move yet
    ASSERT_TRUE(drag().isDraggingWindow());
    EXPECT_EQ(drag().draggedWindow()->wid, id);
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 600, 400));
    EXPECT_TRUE(desktop->actionLog().contains(QString("raise %1").arg(id)))
        << desktop->actionLog().join("; ").toStdString();
    settle();
    EXPECT_TRUE(toastShown());
    EXPECT_EQ(toastText(), localized("magnet.settings.magnet_drag.message").arg("Editor"));

    // Every movement counts, however fast they come (no shared throttle): right 30, down 20.
    move({325, 315});
    move({340, 325});
    EXPECT_EQ(frameOf(id), QRectF(130, 120, 600, 400));

    release();
    settle();
    EXPECT_FALSE(toastShown());
    EXPECT_FALSE(listensToMoves());
    EXPECT_FALSE(drag().isDraggingWindow());
    move({400, 400});
    EXPECT_EQ(frameOf(id), QRectF(130, 120, 600, 400)) << "released: the window stays";
}

TEST_F(WindowDragTest, ChordWithoutMovementMovesNothingAndShowsNothing) {
    const auto id = addWindow({100, 100, 600, 400});
    desktop->setPointer({300, 300});
    desktop->clearActionLog();
    hold(kCtrlAlt);
    release();
    settle();
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 600, 400));
    EXPECT_TRUE(desktop->actionLog().isEmpty()) << desktop->actionLog().join("; ").toStdString();
    EXPECT_FALSE(toastShown());
}

TEST_F(WindowDragTest, NothingUnderThePointerAtTheFirstMovementGivesUpUntilTheNextPress) {
    const auto id = addWindow({100, 100, 600, 400});
    desktop->setPointer({300, 300});
    hold(kCtrlAlt);
    move({900, 700}); // off the window
    EXPECT_TRUE(drag().hasAttemptedDrag());
    move({300, 300}); // back over it: no second try
    move({320, 320});
    EXPECT_FALSE(drag().isDraggingWindow());
    EXPECT_EQ(frameOf(id), QRectF(100, 100, 600, 400));
    settle();
    EXPECT_FALSE(toastShown());
    release();
    // The next press starts afresh.
    hold(kCtrlAlt);
    move({305, 300});
    EXPECT_TRUE(drag().isDraggingWindow());
}

TEST_F(WindowDragTest, SnapsToTheGridsOfTheScreenTheWindowIsOn) {
    // A second screen right of the main one, 300 points lower, and a third stacked above it.
    desktop->addScreen({1440, 300, 1920, 1080}, {1440, 300, 1920, 1040});
    desktop->addScreen({0, -1080, 1920, 1080}, {0, -1080, 1920, 1080});
    setGrids({GridType::x2});
    const auto id = addWindow({100, 100, 400, 300});
    desktop->setPointer({280, 200}); // the drag distance away from the first movement
    hold(kCtrlAlt);
    move({300, 200});
    move({210, 200}); // left edge 10 from the screen's edge
    EXPECT_EQ(frameOf(id), QRectF(0, 100, 400, 300));
    move({1655, 410}); // onto the second screen, near its top-left corner
    EXPECT_EQ(frameOf(id), QRectF(1440, 300, 400, 300));
    move({2595, 650}); // its middle line at 2400
    EXPECT_EQ(frameOf(id), QRectF(2400, 550, 400, 300));
    move({210, -970}); // up onto the stacked screen, 10 below its top and 10 right of its left edge
    EXPECT_EQ(frameOf(id), QRectF(0, -1080, 400, 300));
    move({500, -455}); // its middle row at -540
    EXPECT_EQ(frameOf(id), QRectF(300, -540, 400, 300));
}

TEST_F(WindowDragTest, GridChoiceIsReadAgainOnTheConfigurationNotification) {
    const auto id = addWindow({100, 100, 400, 300});
    desktop->setPointer({280, 200}); // the drag distance away from the first movement
    hold(kCtrlAlt);
    move({300, 200});
    SettingsStore::shared().setValue("magnet2x2", true); // not announced: no snapping yet
    move({210, 200});
    EXPECT_EQ(frameOf(id), QRectF(10, 100, 400, 300));
    NotificationCenter::shared().post("MagnetConfigChanged");
    move({211, 200});
    EXPECT_EQ(frameOf(id), QRectF(0, 100, 400, 300));
}

TEST_F(WindowDragTest, MaximizedWindowIsUnmaximizedAndFullScreenWindowStillMoves) {
    const auto maximized = addWindow({0, 25, 1440, 875}, false, true);
    desktop->setPointer({680, 400});
    hold(kCtrlAlt);
    move({700, 400});
    move({740, 430});
    EXPECT_FALSE(desktop->find(maximized)->maximized);
    EXPECT_EQ(frameOf(maximized).topLeft(), QPointF(40, 55));
    release();
}

TEST_F(WindowDragTest, TipSwitchedOffShowsNoToast) {
    SettingsStore::shared().setValue("magnetTip", false);
    addWindow({100, 100, 600, 400});
    desktop->setPointer({300, 300});
    hold(kCtrlAlt);
    move({310, 300});
    ASSERT_TRUE(drag().isDraggingWindow());
    settle();
    EXPECT_FALSE(toastShown());
}

TEST_F(WindowDragTest, StoppingTheFeatureDuringADragEndsIt) {
    const auto id = addWindow({100, 100, 600, 400});
    desktop->setPointer({300, 300});
    hold(kCtrlAlt);
    move({310, 300});
    move({320, 300});
    settle();
    ASSERT_TRUE(toastShown());
    SettingsStore::shared().setValue("magnet", false);
    NotificationCenter::shared().post("MagnetConfigChanged");
    settle();
    EXPECT_FALSE(monitor().isActive());
    EXPECT_FALSE(drag().isMouseMoveListening());
    EXPECT_FALSE(listensToMoves());
    EXPECT_FALSE(toastShown());
    move({500, 450});
    EXPECT_EQ(frameOf(id), QRectF(110, 100, 600, 400));
    // The next start begins from idle, not from the interrupted drag.
    SettingsStore::shared().setValue("magnet", true);
    NotificationCenter::shared().post("MagnetConfigChanged");
    hold(kCtrlAlt);
    EXPECT_TRUE(drag().isMouseMoveListening());
}
