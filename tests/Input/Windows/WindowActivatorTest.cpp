/*
 * Checks activating a window, raising it, and finding the live window that belongs to a record.
 * Two applications have one window each, side by side on one screen. An activation is accepted or
 * refused at the call, but its effects reach the desktop and the log only after drain().
 */
#include "Input/Windows/WindowActivator.h"
#include "SimDesktopFixture.h"

using namespace vl;

namespace {
class WindowActivatorTest : public SimDesktopTest {
protected:
    void SetUp() override {
        SimDesktopTest::SetUp();
        addMainScreen();
        addApp(100, "org.example.Editor", "Editor");
        addApp(200, "org.example.Viewer", "Viewer");
        a = addWindow(100, "A", {0, 30, 400, 300});
        b = addWindow(200, "B", {500, 30, 400, 300});
        desktop->clearActionLog();
    }
    WindowNumber a = 0;
    WindowNumber b = 0;
};
} // namespace

TEST_F(WindowActivatorTest, ActivationIsQueuedAndRaisesOnlyWindowsOnScreen) {
    EXPECT_TRUE(WindowActivator::activate(a)); // owner found through the window list
    EXPECT_TRUE(desktop->actionLog().isEmpty());
    drain();
    EXPECT_EQ(desktop->actionLog(), (QStringList{"activate-app 100", QString("raise %1").arg(a)}));
    EXPECT_EQ(desktop->activeWindow(), a);

    desktop->setMinimized(a, true);
    desktop->clearActionLog();
    EXPECT_FALSE(WindowActivator::activate(a)); // not on screen, no owner to be found
    EXPECT_TRUE(WindowActivator::activate(a, 100));
    drain();
    EXPECT_EQ(desktop->actionLog(), QStringList{"activate-app 100"});
    // A known owner is enough to bring the application forward, but a minimized window is neither
    // raised nor restored.
    EXPECT_TRUE(desktop->find(a)->minimized);

    // No application has pid 999, so the call is refused although the window exists.
    EXPECT_FALSE(WindowActivator::activate(b, 999));
}

TEST_F(WindowActivatorTest, RaiseIsAlwaysAcceptedEvenForAWindowThatIsGone) {
    desktop->removeWindow(b);
    // True means only that the request was taken; whether the window exists is not checked.
    EXPECT_TRUE(WindowActivator::raiseWindow(b));
    drain();
    EXPECT_EQ(desktop->actionLog(), QStringList{QString("raise %1").arg(b)});
}

TEST_F(WindowActivatorTest, FindsTheLiveWindowOfARecord) {
    WindowData record;
    record.pid = 100;
    record.wid = a;
    record.bounds = {900, 900, 10, 10}; // the number decides when it is known
    EXPECT_EQ(WindowActivator::findAXWindow(record), a);

    // Number 0 makes the lookup fall back to the frame. A is at (0, 30), so (5, 35) is 5 points
    // off both ways and matches, while x = 9 does not.
    record.wid = 0;
    record.bounds = {5, 35, 400, 300};
    EXPECT_EQ(WindowActivator::findAXWindow(record), a);
    record.bounds = {9, 30, 400, 300}; // moved beyond the tolerance since
    EXPECT_FALSE(WindowActivator::findAXWindow(record));

    record.wid = b; // another process's window is not this record's window
    record.bounds = {500, 30, 400, 300};
    EXPECT_FALSE(WindowActivator::findAXWindow(record));
}
