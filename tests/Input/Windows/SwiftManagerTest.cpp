/*
 * Covers the manager's bookkeeping: the minimized windows it can bring back, the maximized ones it
 * remembers, the follow-ups waiting for focus, and window activation. Actions work on the
 * simulated desktop, whose state and log the tests then read. Focus changes and queued steps take
 * effect in drain(), while timeouts depend on the manual clock, so a test has to move both forward
 * in the right order. Windows are also changed behind the manager's back, to show that its lists
 * are checked against the desktop before use.
 */
#include "SimDesktopFixture.h"

using namespace vl;

namespace {

class SwiftManagerTest : public SwiftManagerFixture {
protected:
    void SetUp() override {
        SwiftManagerFixture::SetUp();
        addMainScreen();
        addApp(100, "org.example.Editor", "Editor");
        addApp(200, "org.example.Viewer", "Viewer");
    }
};

} // namespace

TEST_F(SwiftManagerTest, MinimizeTwiceKeepsOneEntryAndRestoreBringsItBack) {
    const auto a = addWindow(100, "A", {0, 30, 400, 300});
    const auto rec = record(a);
    // The same record goes in twice, so the second call has to recognise the existing entry
    // instead of adding another.
    manager->minimizeWindow(rec);
    manager->minimizeWindow(rec);
    ASSERT_EQ(manager->minList().size(), 1u);
    EXPECT_EQ(manager->minList()[0].element, a);
    EXPECT_FALSE(manager->minList()[0].title); // stored entries keep only what identifies the window
    EXPECT_TRUE(desktop->find(a)->minimized);

    manager->restoreMinimizedWindow();
    // Without the drain the window would not yet be active, since activation is queued.
    drain();
    EXPECT_FALSE(desktop->find(a)->minimized);
    EXPECT_EQ(desktop->activeWindow(), a);
    EXPECT_TRUE(manager->minList().empty());
}

TEST_F(SwiftManagerTest, RestoreSkipsWindowsRestoredByHandOrGone) {
    const auto a = addWindow(100, "A", {0, 30, 400, 300});
    const auto b = addWindow(200, "B", {0, 30, 400, 300});
    const auto c = addWindow(200, "C", {0, 30, 400, 300});
    manager->minimizeWindow(record(a));
    manager->minimizeWindow(record(b));
    manager->minimizeWindow(record(c));
    desktop->setMinimized(b, false); // the user brings B back
    desktop->removeWindow(c);        // and closes C
    // This single call passes over B, which is no longer minimized, and C, which no longer exists,
    // drops both entries and restores A. That is why the list ends up empty after one restore.
    manager->restoreMinimizedWindow();
    drain();
    EXPECT_FALSE(desktop->find(a)->minimized);
    EXPECT_TRUE(manager->minList().empty());

    // Nothing left: nothing happens.
    desktop->clearActionLog();
    manager->restoreMinimizedWindow();
    EXPECT_TRUE(desktop->actionLog().isEmpty());
}

TEST_F(SwiftManagerTest, MinimizeOfAWindowGoneMidActionKeepsItsEntryUntilRestoreDropsIt) {
    const auto a = addWindow(100, "A", {0, 30, 400, 300});
    // The record is taken while the window still exists, because the helper reports a failure for
    // a window the finder does not list.
    const auto rec = record(a);
    desktop->removeWindow(a);
    manager->minimizeWindow(rec);
    EXPECT_EQ(manager->minList().size(), 1u);
    manager->restoreMinimizedWindow();
    EXPECT_TRUE(manager->minList().empty());
    EXPECT_TRUE(actions("unminimize").isEmpty());
}

TEST_F(SwiftManagerTest, ActsOnTheWindowUnderThePointerWhenGivenNone) {
    addWindow(100, "A", {0, 30, 400, 300});
    const auto b = addWindow(200, "B", {500, 30, 400, 300});
    // B spans x from 500 to 900 and A ends at 400, so x = 600 can only hit B. The later point
    // (1000, 800) lies outside both.
    desktop->setPointer({600, 100});
    manager->minimizeWindow();
    EXPECT_EQ(actions("minimize"), QStringList{QString("minimize %1").arg(b)});
    desktop->setPointer({1000, 800}); // nothing there
    manager->minimizeWindow();
    EXPECT_EQ(actions("minimize").size(), 1);
}

TEST_F(SwiftManagerTest, FocusWaitRunsTheFollowUpOnlyOnceFocused) {
    const auto a = addWindow(100, "A", {0, 30, 400, 300});
    const auto b = addWindow(200, "B", {0, 30, 400, 300});
    desktop->focus(b);
    int calls = 0;
    // The lambda captures the counter by reference, so the counter must outlive the wait; here the
    // wait has ended before the test returns.
    manager->waitUntilFocused(a, [&] { ++calls; });
    drain();
    EXPECT_EQ(calls, 0);
    clock->advance(0.3);
    desktop->focus(a);
    EXPECT_EQ(calls, 0); // focus changes arrive as events, not inside the change
    drain();
    EXPECT_EQ(calls, 1);
    // Focus leaves and returns once more to show that the wait is used up: a follow-up left
    // registered would raise the count to 2.
    desktop->focus(b);
    desktop->focus(a);
    drain();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(manager->pendingFocusWaits(), 0);
}

TEST_F(SwiftManagerTest, FocusWaitGivesUpAfterFiveSecondsOrWhenTheWindowGoes) {
    const auto a = addWindow(100, "A", {0, 30, 400, 300});
    const auto b = addWindow(200, "B", {0, 30, 400, 300});
    desktop->focus(b);
    int calls = 0;
    manager->waitUntilFocused(a, [&] { ++calls; });
    clock->advance(4.9);
    drain();
    EXPECT_EQ(manager->pendingFocusWaits(), 1);
    // The total is now 4.9 + 0.2 = 5.1 seconds, past the limit. No drain stands before the check,
    // so the wait must be gone from the count as soon as the clock has moved.
    clock->advance(0.2);
    EXPECT_EQ(manager->pendingFocusWaits(), 0);
    // Focus that arrives after the limit must not bring the dropped follow-up back.
    desktop->focus(a);
    drain();
    EXPECT_EQ(calls, 0);

    desktop->focus(b);
    manager->waitUntilFocused(a, [&] { ++calls; });
    drain();
    // The window going away ends the wait as well, with no clock movement and without running the
    // follow-up.
    desktop->removeWindow(a);
    drain();
    EXPECT_EQ(manager->pendingFocusWaits(), 0);
    EXPECT_EQ(calls, 0);
}

TEST_F(SwiftManagerTest, AlreadyFocusedWindowGetsItsFollowUpAfterTheCallerReturns) {
    const auto a = addWindow(100, "A", {0, 30, 400, 300});
    desktop->focus(a);
    int calls = 0;
    manager->waitUntilFocused(a, [&] { ++calls; });
    // The follow-up is queued even though the focus is already right, so a caller can finish its
    // own work before it runs.
    EXPECT_EQ(calls, 0);
    drain();
    EXPECT_EQ(calls, 1);
}

TEST_F(SwiftManagerTest, ActivateWindow) {
    const auto a = addWindow(100, "A", {0, 30, 400, 300});
    const auto b = addWindow(200, "B", {0, 30, 400, 300});
    desktop->setMinimized(a, true);

    WindowData timedOut = record(a);
    // For a record marked as timed out only the application is activated: the log holds no
    // unminimize and no raise, although the window is minimized.
    timedOut.isTimeout = true;
    desktop->clearActionLog();
    manager->activateWindow(timedOut);
    drain();
    EXPECT_EQ(desktop->actionLog(), QStringList{"activate-app 100"});

    desktop->clearActionLog();
    manager->activateWindow(record(a));
    drain();
    // The window has to come out of its minimized state before anything else, so this must be the
    // first action logged.
    EXPECT_EQ(desktop->actionLog().first(), QString("unminimize %1").arg(a));
    EXPECT_EQ(desktop->activeWindow(), a);

    // A window the window manager will not activate: nothing further, no error.
    desktop->refuseActivation = true;
    manager->activateWindow(record(b));
    drain();
    EXPECT_EQ(desktop->activeWindow(), a);
}

TEST_F(SwiftManagerTest, PruneDropsWindowsThatAreGoneButNotOnAFailedRead) {
    const auto a = addWindow(100, "A", {0, 30, 400, 300});
    const auto b = addWindow(200, "B", {0, 30, 400, 300});
    manager->minimizeWindow(record(a));
    manager->minimizeWindow(record(b));
    // B is now in both lists, so one prune can be checked against both of them.
    manager->maximizeWindow(record(b), SwiftMaximizeMode::max);
    ASSERT_EQ(manager->maxList().size(), 1u);

    // A failed read says nothing about which windows exist. Treating it as an empty list would
    // forget every saved entry, including the frames needed to undo a maximize.
    desktop->failWindowList = true;
    manager->pruneMinimizedList();
    EXPECT_EQ(manager->minList().size(), 2u);
    EXPECT_EQ(manager->maxList().size(), 1u);

    desktop->failWindowList = false;
    desktop->removeWindow(b); // the viewer quits
    manager->pruneMinimizedList();
    ASSERT_EQ(manager->minList().size(), 1u);
    EXPECT_EQ(manager->minList()[0].wid, a);
    EXPECT_TRUE(manager->maxList().empty());
}
