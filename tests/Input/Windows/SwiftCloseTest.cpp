/*
 * Checks how a window gets closed: by its close button or by a close shortcut, and under which
 * conditions neither the shortcut nor a quit request may go out. The tests share a target window
 * of one application lying behind the active window of another, and an action log emptied after
 * setup. The helper passes the target's record to the manager and drains the event queue, after
 * which the tests compare the desktop's state with the logged actions. Where focus never arrives,
 * the test itself moves the manual clock past the five-second wait.
 */
#include "SimDesktopFixture.h"

using namespace vl;

namespace {

class SwiftCloseTest : public SwiftManagerFixture {
protected:
    void SetUp() override {
        SwiftManagerFixture::SetUp();
        addMainScreen();
        addApp(100, "org.example.Editor", "Editor");
        addApp(200, "org.example.Viewer", "Viewer");
        target = addWindow(100, "doc", {100, 100, 600, 400});
        other = addWindow(200, "picture", {300, 300, 600, 400});
        // The target has to start behind another application's window, or the tests could not tell
        // whether a close changed the front.
        desktop->focus(other);
        // Several tests compare whole lists of log lines, so nothing logged during setup may
        // remain.
        desktop->clearActionLog();
    }
    // The record is read here and not in SetUp, so changes a test makes to the simulated window
    // beforehand are already in place. The drain runs queued steps but leaves the clock alone, so
    // a focus wait can still be pending on return.
    void close(SwiftCloseMode mode) {
        manager->closeWindow(record(target), mode);
        drain();
    }
    bool targetOpen() { return desktop->find(target) != nullptr; }

    WindowNumber target = 0;
    WindowNumber other = 0;
};

} // namespace

TEST_F(SwiftCloseTest, DirectModePressesTheCloseButtonWithoutChangingTheFront) {
    close(SwiftCloseMode::direct);
    EXPECT_FALSE(targetOpen());
    EXPECT_TRUE(actions("shortcut").isEmpty());
    EXPECT_TRUE(actions("activate-app").isEmpty());
    EXPECT_EQ(desktop->activeWindow(), other);
}

TEST_F(SwiftCloseTest, DirectModeWithoutCloseButtonSendsTheShortcutOnceFocused) {
    desktop->find(target)->hasCloseButton = false;
    close(SwiftCloseMode::direct);
    EXPECT_FALSE(targetOpen());
    EXPECT_EQ(actions("shortcut"), QStringList{QString("shortcut %1").arg(target)});
    // The shortcut went out after the window's application had been brought to the front.
    EXPECT_LT(desktop->actionLog().indexOf("activate-app 100"),
              desktop->actionLog().indexOf(QString("shortcut %1").arg(target)));
}

TEST_F(SwiftCloseTest, StandardModeBringsToFrontThenSendsTheShortcut) {
    close(SwiftCloseMode::standard);
    EXPECT_FALSE(targetOpen());
    EXPECT_TRUE(actions("close-button").isEmpty());
    EXPECT_EQ(actions("shortcut").size(), 1);
}

TEST_F(SwiftCloseTest, StandardModeSendsNothingWhenAnotherWindowIsInFront) {
    desktop->refuseActivation = true; // the window never comes to the front
    close(SwiftCloseMode::standard);
    // Six seconds is beyond the five-second focus wait, so a shortcut sent late or on giving up
    // would be in the log by now.
    clock->advance(6);
    drain();
    EXPECT_TRUE(targetOpen());
    EXPECT_TRUE(desktop->find(other));
    EXPECT_TRUE(actions("shortcut").isEmpty());
}

TEST_F(SwiftCloseTest, ForceModeWithoutCloseButtonSendsTheShortcutAndNoQuit) {
    desktop->find(target)->hasCloseButton = false;
    close(SwiftCloseMode::force);
    EXPECT_FALSE(targetOpen());
    EXPECT_EQ(actions("shortcut").size(), 1);
    EXPECT_TRUE(actions("quit").isEmpty());
}

TEST_F(SwiftCloseTest, ForceModeNeverQuitsAnApplicationBecauseAnotherIsInFront) {
    desktop->find(target)->hasCloseButton = false;
    addWindow(100, "second doc", {0, 30, 300, 300});
    // Focus is set again after adding the window, so the front belongs to the other application
    // whatever the addition did.
    desktop->focus(other);
    desktop->refuseActivation = true;
    close(SwiftCloseMode::force);
    clock->advance(6);
    drain();
    EXPECT_TRUE(actions("shortcut").isEmpty());
    EXPECT_TRUE(actions("quit").isEmpty());
    EXPECT_TRUE(targetOpen());
    EXPECT_EQ(desktop->applicationWindows(100)->size(), 2u);
}

TEST_F(SwiftCloseTest, ForceModeGivesUpWhenFocusNeverArrives) {
    desktop->find(target)->hasCloseButton = false;
    desktop->find(target)->acceptsFocus = false; // raised, but never becomes active
    close(SwiftCloseMode::force);
    // The wait outlives the drain because neither a focus change nor the passing of time has ended
    // it yet.
    EXPECT_EQ(manager->pendingFocusWaits(), 1);
    clock->advance(5.1);
    drain();
    EXPECT_EQ(manager->pendingFocusWaits(), 0);
    EXPECT_TRUE(actions("shortcut").isEmpty());
    EXPECT_TRUE(actions("quit").isEmpty());
    EXPECT_TRUE(targetOpen());
}

TEST_F(SwiftCloseTest, ShortcutGoesOnlyToTheActiveTarget) {
    // The check is made against the active window at the moment of the call: first the other
    // window is active, then none, then the target, and only the last call returns true.
    EXPECT_FALSE(manager->postCloseKeystroke(record(target), target));
    desktop->focus(0); // nothing active: still nothing, the keys would land nowhere known
    EXPECT_FALSE(manager->postCloseKeystroke(record(target), target));
    desktop->focus(target);
    EXPECT_TRUE(manager->postCloseKeystroke(record(target), target));
}

TEST_F(SwiftCloseTest, QuitRequestIsPoliteAndSkippedWhenClosed) {
    // A true first argument stops the request for a running application, and pid 999 belongs to no
    // application, so neither call may leave a quit in the queue.
    manager->terminateApplicationIfNeeded(true, 100);
    manager->terminateApplicationIfNeeded(false, 999);
    drain();
    EXPECT_TRUE(actions("quit").isEmpty());
    manager->terminateApplicationIfNeeded(false, 100);
    EXPECT_TRUE(actions("quit").isEmpty()); // queued on the main thread
    drain();
    EXPECT_EQ(actions("quit"), QStringList{"quit 100"});
    EXPECT_FALSE(targetOpen());
}
