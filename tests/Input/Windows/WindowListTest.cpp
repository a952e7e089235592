/*
 * Checks the lower layer that reads windows from the simulated desktop: the briefly cached
 * on-screen list, the matching of a frame to a window number, and the split of an application's
 * windows into normal and minimized. The frames grouped by pid come from the on-screen list and
 * are handed to appWindows together with an application from regularApplications. Time moves only
 * through the fixture's clock, so cache ages are exact and nothing sleeps.
 */
#include "Input/Windows/WindowList.h"
#include "SimDesktopFixture.h"

using namespace vl;

namespace {
class WindowListTest : public SimDesktopTest {
protected:
    void SetUp() override {
        SimDesktopTest::SetUp();
        addMainScreen();
        addApp(100, "org.example.Editor", "Editor");
    }
};
} // namespace

TEST_F(WindowListTest, OnScreenListIsSharedForATenthOfASecond) {
    addWindow(100, "doc", {0, 30, 400, 300});
    // Setting up may already have read the list, so queries are counted from here on rather than
    // from zero.
    const int before = desktop->windowListQueries();
    EXPECT_EQ(WindowList::onScreenWindowInfo().size(), 1u);
    // At 0.05 s the cached list still answers, so the second window stays unseen and no query is
    // made. The next step brings the age to 0.15 s, past the limit of 0.1, and forces a new read.
    clock->advance(0.05);
    addWindow(100, "second", {0, 30, 400, 300});
    EXPECT_EQ(WindowList::onScreenWindowInfo().size(), 1u);
    EXPECT_EQ(desktop->windowListQueries(), before + 1);
    clock->advance(0.1);
    EXPECT_EQ(WindowList::onScreenWindowInfo().size(), 2u);
    EXPECT_EQ(desktop->windowListQueries(), before + 2);

    // A failed read gives nothing and keeps the cached list for the next caller.
    clock->advance(0.2);
    // The list is 0.2 s old by now, so this call has to read again and meets the failure instead
    // of being served from the cache.
    desktop->failWindowList = true;
    EXPECT_TRUE(WindowList::onScreenWindowInfo().empty());
    desktop->failWindowList = false;
    EXPECT_EQ(WindowList::onScreenWindowInfo().size(), 2u);
}

TEST_F(WindowListTest, FrameLookupNeverAnswersWithAnotherWindow) {
    const auto a = addWindow(100, "a", {0, 30, 400, 300});
    const auto b = addWindow(100, "b", {500, 30, 400, 300});
    const auto frames =
        WindowList::windowFramesByPid(*desktop->windowList(WindowSystem::ListScope::OnScreen));
    const RunningApp editor = *desktop->application(100);
    // Position and size may each be off by less than 10: here all four values differ from b by
    // 9.9.
    EXPECT_EQ(WindowList::windowNumberForFrame(editor, frames, {509.9, 39.9, 409.9, 309.9}), b);
    EXPECT_EQ(WindowList::windowNumberForFrame(editor, frames, {1, 31, 401, 301}), a);
    // 400 to the right of b, so nothing is near enough. The answer is 0, meaning no window, rather
    // than the closest one.
    EXPECT_EQ(WindowList::windowNumberForFrame(editor, frames, {900, 30, 400, 300}), 0u);
    // The frame is exactly that of a, but pid 7 owns no windows; frames are compared only within
    // the application's own.
    EXPECT_EQ(WindowList::windowNumberForFrame(RunningApp{7, {}, {}, {}, {}}, frames, {0, 30, 400, 300}), 0u);
}

TEST_F(WindowListTest, AppWindowsSplitNormalAndMinimized) {
    addApp(200, "org.gnome.Nautilus", "Files");
    const auto doc = addWindow(100, "doc", {0, 30, 400, 300});
    const auto hidden = addWindow(100, "hidden", {10, 40, 400, 300});
    desktop->setMinimized(hidden, true);
    // Has a pid but no frame, and must not turn up among the normal windows.
    sim::SimWindow empty;
    empty.pid = 100;
    desktop->addWindow(empty);
    const auto desk = addWindow(200, "desk", {0, 0, 1440, 900});
    // Same title and frame as the desktop window above, so only the minimized state separates the
    // two.
    const auto deskMin = addWindow(200, "desk", {0, 0, 1440, 900});
    desktop->setMinimized(deskMin, true);
    const auto browse = addWindow(200, "home", {20, 40, 700, 500});
    Q_UNUSED(desk);

    const auto frames = WindowList::windowFramesByPid(WindowList::onScreenWindowInfo());
    auto apps = WindowList::regularApplications();
    ASSERT_EQ(apps.size(), 2u);

    // apps[0] is the editor because it was added first, during set-up.
    const auto editor = WindowList::appWindows(apps[0], frames);
    ASSERT_EQ(editor.normal.size(), 1u);
    EXPECT_EQ(editor.normal[0].wid, doc);
    EXPECT_EQ(editor.normal[0].element, doc);
    EXPECT_EQ(editor.normal[0].app, "Editor");
    // The bundle identifier stays unset at this level, and so does isMinimized further down: which
    // of the two lists a record is in tells its state.
    EXPECT_FALSE(editor.normal[0].bundleIdentifier);
    ASSERT_EQ(editor.minimized.size(), 1u);
    EXPECT_EQ(editor.minimized[0].wid, hidden); // its own number, not another window's
    EXPECT_FALSE(editor.minimized[0].isMinimized);

    // The file manager's desktop at (0, 0) is left out unless minimized.
    const auto files = WindowList::appWindows(apps[1], frames);
    ASSERT_EQ(files.normal.size(), 1u);
    EXPECT_EQ(files.normal[0].wid, browse);
    ASSERT_EQ(files.minimized.size(), 1u);
    EXPECT_EQ(files.minimized[0].wid, deskMin);

    // An application whose windows cannot be read gives two empty lists, even though the frames
    // gathered earlier still hold its window.
    desktop->unreadableApps.insert(100);
    const auto unreadable = WindowList::appWindows(apps[0], frames);
    EXPECT_TRUE(unreadable.normal.empty());
    EXPECT_TRUE(unreadable.minimized.empty());
}

TEST_F(WindowListTest, OurOwnApplicationAndPanelsNeverAppear) {
    desktop->addApp({desktop->ownPid(), "org.vantaloop.Vantaloop", "Vantaloop", "/usr/bin/vantaloop",
                     RunningApp::Policy::Accessory});
    // An ordinary window gives our application something to show, yet it must not be listed.
    addWindow(desktop->ownPid(), "Settings", {0, 30, 400, 300});
    sim::SimWindow panel;
    panel.pid = 100;
    panel.type = WindowType::Dock;
    panel.frame = {0, 0, 1440, 25};
    desktop->addWindow(panel);
    const auto apps = WindowList::regularApplications();
    ASSERT_EQ(apps.size(), 1u);
    EXPECT_EQ(apps[0].pid, 100);
    // The editor owns nothing but the dock panel here, so its normal list has to be empty.
    EXPECT_TRUE(WindowList::appWindows(apps[0], {}).normal.empty());
}
