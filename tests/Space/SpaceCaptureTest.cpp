// Capturing the layout of the simulated desktop: scopes, screens, which windows count.
#include "SpaceTestSupport.h"

#include "Space/LiveDesktop.h"
#include "Space/SpaceCapture.h"

using namespace vl;
using namespace vl::test;

namespace {

class SpaceCapture : public SpaceDesktopTest {
protected:
    void SetUp() override {
        SpaceDesktopTest::SetUp();
        addApp(editorPid, "org.example.Editor", "Editor");
        addApp(termPid, "org.example.Term", "Term");
        addApp(desktop->ownPid(), "vantaloop", "Vantaloop");
        addApp(otherPid, "org.gnome.Nautilus", "Files");
        left = addWindow(editorPid, "a.txt", QRectF(100, 100, 800, 600));
        right = addWindow(termPid, "shell", QRectF(1500, 260, 800, 600));
        minimized = addWindow(editorPid, "hidden.txt", QRectF(200, 200, 400, 300), true);
        // On another desktop of the user's: not part of the layout in front of them.
        desktop->find(addWindow(termPid, "elsewhere", QRectF(120, 120, 400, 300)))->desktop = 1;
        desktop->find(addWindow(termPid, "elsewhere, minimized", QRectF(130, 130, 400, 300), true))->desktop =
            1;
        addWindow(desktop->ownPid(), "settings", QRectF(300, 300, 400, 300));
        addWindow(otherPid, "Desktop", QRectF(0, 0, 1440, 900)); // the file manager's desktop
        sim::SimWindow panel;
        panel.pid = otherPid;
        panel.type = WindowType::Dock;
        panel.frame = QRectF(0, 0, 1440, 25);
        desktop->addWindow(panel);
    }

    SpaceTable capture(SpaceScreen scope, QPointF pointer) {
        return captureLayout(LiveDesktop::read(*desktop), desktop->screens(), pointer, scope, "Work",
                             SpaceFocusMode::enable, 7);
    }

    WindowNumber left = 0;
    WindowNumber right = 0;
    WindowNumber minimized = 0;
};

} // namespace

TEST_F(SpaceCapture, AllScreensRecordsEveryApplicationWindowRelativeToItsScreen) {
    const SpaceTable space = capture(SpaceScreen::all, {10, 10});
    EXPECT_EQ(space.id, 0);
    EXPECT_EQ(space.name, "Work");
    EXPECT_EQ(space.focus, SpaceFocusMode::enable);
    EXPECT_EQ(space.orderIndex, 7);
    EXPECT_EQ(space.version, kCurrentSpaceVersion);
    ASSERT_EQ(space.screens.size(), 2);
    EXPECT_EQ(space.screens[0].screenIndex, 0);
    EXPECT_TRUE(space.screens[0].isPrimary);
    EXPECT_EQ(space.screens[1].frame, QRectF(1440, 200, 1920, 1080));
    EXPECT_FALSE(space.screens[1].isPrimary);

    // Only the desktop the user is on, its minimized window included, marked as such; our own
    // windows, the file manager's desktop and the panel are left out.
    ASSERT_EQ(space.windows.size(), 3);
    // Application by application; within one in the order its windows were first shown,
    // whichever is in front.
    EXPECT_EQ(space.windows[0].bundleIdentifier, "org.example.Editor");
    EXPECT_EQ(space.windows[0].appName, "Editor");
    EXPECT_EQ(space.windows[0].screenIndex, 0);
    EXPECT_EQ(space.windows[0].relativeFrame, QRectF(100, 100, 800, 600));
    EXPECT_FALSE(space.windows[0].isMinimized);
    EXPECT_EQ(space.windows[1].bundleIdentifier, "org.example.Editor");
    EXPECT_EQ(space.windows[1].relativeFrame, QRectF(200, 200, 400, 300));
    EXPECT_TRUE(space.windows[1].isMinimized);
    EXPECT_EQ(space.windows[2].bundleIdentifier, "org.example.Term");
    EXPECT_EQ(space.windows[2].screenIndex, 1);
    EXPECT_EQ(space.windows[2].relativeFrame, QRectF(60, 60, 800, 600));
    EXPECT_FALSE(space.windows[2].isMinimized);
    for (const auto& w : space.windows) {
        EXPECT_FALSE(w.title.has_value());
        EXPECT_TRUE(w.projectPaths.isEmpty());
    }
}

// The window in front is marked, so a restore activates it alone.
TEST_F(SpaceCapture, TheFrontWindowIsMarked) {
    for (const auto& [raised, app] :
         {std::pair{left, QString("org.example.Editor")}, std::pair{right, QString("org.example.Term")}}) {
        desktop->focus(raised);
        const SpaceTable space = capture(SpaceScreen::all, {10, 10});
        ASSERT_EQ(space.windows.size(), 3);
        for (const auto& w : space.windows)
            EXPECT_EQ(w.isFront, w.bundleIdentifier == app && !w.isMinimized) << raised;
    }
}

// The current screen is the front window's, recorded under its own index: taken from the tray
// menu, the pointer is at the tray, wherever the user works. The pointer counts only when no
// window is in front.
TEST_F(SpaceCapture, CurrentScreenIsTheFrontWindowsScreenUnderItsOwnIndex) {
    // A window mostly on the right screen belongs to it even though it starts on the left one.
    const WindowNumber across = addWindow(editorPid, "wide", QRectF(1300, 300, 900, 400));
    const struct {
        const char* what;
        WindowNumber front;
        QPointF pointer;
        int screen;
    } cases[] = {
        {"in front on the second screen, the pointer at a tray on the first", across, {1400, 10}, 1},
        {"in front on the first screen, the pointer on the second", left, {2000, 500}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop->focus(c.front);
        EXPECT_EQ(capture(SpaceScreen::current, c.pointer).screens[0].screenIndex, c.screen);
    }

    desktop->focus(across);
    const SpaceTable space = capture(SpaceScreen::current, {1400, 10});
    ASSERT_EQ(space.screens.size(), 1);
    EXPECT_EQ(space.screens[0].screenIndex, 1);
    QStringList ids;
    for (const auto& w : space.windows) {
        EXPECT_EQ(w.screenIndex, 1);
        ids << w.bundleIdentifier;
    }
    EXPECT_EQ(ids, (QStringList{"org.example.Editor", "org.example.Term"}));
    EXPECT_EQ(space.windows[0].relativeFrame, QRectF(-140, 100, 900, 400));

    // No window in front: the screen under the pointer; outside every screen the primary screen.
    for (const WindowNumber window : {left, right, across})
        desktop->find(window)->minimized = true;
    EXPECT_EQ(capture(SpaceScreen::current, {2000, 500}).screens[0].screenIndex, 1);
    EXPECT_EQ(capture(SpaceScreen::current, {-500, -500}).screens[0].screenIndex, 0);
}

// A window slid to the bottom edge of the left screen: parked, most of it lies below that screen,
// beside the right one. It is captured where it shows when revealed, on the screen it shows on,
// also as the front window that picks the current screen.
TEST_F(SpaceCapture, ASlidWindowIsCapturedAtTheFrameItShowsAt) {
    const QRectF shown(1000, 480, 600, 400);
    const WindowNumber slid = addWindow(termPid, "slid", QRectF(1000, 872, 600, 400));
    const ShownFrameSource shownFrames = [&](WindowNumber window) {
        return window == slid ? std::optional(shown) : std::nullopt;
    };
    for (const SpaceScreen scope : {SpaceScreen::all, SpaceScreen::current}) {
        const SpaceTable space = captureLayout(LiveDesktop::read(*desktop), desktop->screens(), {2000, 600},
                                               scope, "Work", SpaceFocusMode::keep, 0, shownFrames);
        ASSERT_FALSE(space.screens.isEmpty());
        EXPECT_EQ(space.screens[0].screenIndex, 0);
        const auto found = std::find_if(space.windows.begin(), space.windows.end(),
                                        [](const WindowSnapshot& w) { return w.isFront; });
        ASSERT_NE(found, space.windows.end());
        EXPECT_EQ(found->relativeFrame, shown);
        EXPECT_EQ(found->screenIndex, 0);
        EXPECT_EQ(space.windows.front().relativeFrame, QRectF(100, 100, 800, 600))
            << "the others as they are";
    }
}

TEST(SpaceCaptureOrder, ANewSnapshotGoesAfterTheLargestStoredIndex) {
    QList<SpaceTable> spaces(3);
    spaces[0].orderIndex = 0;
    spaces[1].orderIndex = 9; // after a deletion the indexes have gaps
    spaces[2].orderIndex = 4;
    EXPECT_EQ(nextOrderIndex(spaces), 10);
    EXPECT_EQ(nextOrderIndex({}), 0);
}
