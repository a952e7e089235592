// A snapshot taken while a window is parked at a screen edge by Slide, as the app wires the two.
#include "App/Controller/SpaceWiring.h"
#include "Platform/Sim/SimAppOpener.h"
#include "Slide/SlideFixture.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceRestore.h"

using namespace vl;

namespace {

class SnapshotOfSlidWindow : public SlideFixture {
protected:
    void TearDown() override {
        SpaceManager::setShownFrameSource({});
        SlideFixture::TearDown();
    }
};

} // namespace

// Captured at the frame it shows at, not 10 points on screen; a restore shows it whole.
TEST_F(SnapshotOfSlidWindow, IsCapturedAtItsShownFrameAndARestoreShowsItWhole) {
    wireSnapshotsToSlide(*monitor);
    const QRectF shown(10, 200, 600, 400);
    const WindowNumber id = addWindow(shown);
    ASSERT_TRUE(pressShortcut(shown.center()));
    movePointer({1000, 700});
    pass(1.0);
    ASSERT_EQ(frameOf(id), QRectF(-590, 200, 600, 400)) << "parked";

    const auto windows = SpaceManager::captureWindows(SpaceScreen::all);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].relativeFrame, shown);
    SpaceManager manager({}, {});
    const SpaceTable space = manager.captureSpace("Work", SpaceScreen::all, SpaceFocusMode::keep);
    ASSERT_EQ(space.windows.size(), 1);
    EXPECT_EQ(space.windows[0].relativeFrame, shown);

    // Restored while the window is still parked: it comes back whole at its shown frame.
    SimAppOpener opener;
    SpaceRestore restore(space, SpaceRestoreMode::keep, *desktop, opener);
    restore.start();
    pass(0.5);
    EXPECT_TRUE(restore.isFinished());
    EXPECT_EQ(frameOf(id), shown);
}
