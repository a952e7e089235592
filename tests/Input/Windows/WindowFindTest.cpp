/*
 * Checks how windows are looked up on a simulated desktop: which ones are excluded, which one lies
 * at a point, where a known one is now, and in what order the full list comes. Tests put
 * applications and windows on the fixture's desktop, then call the static WindowFind functions,
 * which read that same desktop. The application's own overlays are recognised through
 * OwnWindowRegistry, whose entries are shared by the whole process, so a test that adds one
 * removes it again at its end.
 */
#include "Input/Windows/WindowFind.h"
#include "Base/OwnWindowRegistry.h"
#include "BuildInfo.h"
#include "SimDesktopFixture.h"

#include <chrono>
#include <future>

using namespace vl;

namespace {

class WindowFindTest : public SimDesktopTest {
protected:
    // The base fixture has to run first, since it provides the desktop filled here. The order of
    // the addApp calls matters too: the list test expects applications in the order they started.
    void SetUp() override {
        SimDesktopTest::SetUp();
        addMainScreen();
        addApp(100, "org.example.Editor", "Editor");
        addApp(200, "org.gnome.Nautilus", "Files");
        // Our own process is registered as an accessory application, so tests can give windows to
        // ownPid() and see how they are told apart from other applications' windows.
        desktop->addApp({desktop->ownPid(), QString(VL_BUILD_BUNDLE_ID), "Vantaloop", "/usr/bin/vantaloop",
                         RunningApp::Policy::Accessory});
    }
};

} // namespace

TEST_F(WindowFindTest, ExclusionFilter) {
    const std::int32_t own = desktop->ownPid();
    OwnWindowRegistry::add(0x5001, "toast");
    struct Case {
        const char* name;
        // An absent pid or number means the desktop could not name it, which is a case of its own
        // and not the same as 0.
        std::optional<std::int32_t> pid;
        std::optional<std::uint32_t> number;
        double alpha;
        bool excludeFinder;
        WindowType type;
        bool excluded;
    };
    // Each row after the first changes little from an ordinary window, so a failure points to one
    // rule. Alpha excludes at 0.0 but not at 0.01. A registered number excludes only together with
    // our own pid: 0x5001 is hidden for us and kept for pid 100.
    const Case cases[] = {
        {"ordinary window", 100, 1, 1.0, false, WindowType::Normal, false},
        {"dialog", 100, 1, 1.0, false, WindowType::Dialog, false},
        {"dock or panel", 100, 1, 1.0, false, WindowType::Dock, true},
        {"desktop", 100, 1, 1.0, false, WindowType::Desktop, true},
        {"notification", 100, 1, 1.0, false, WindowType::Notification, true},
        {"menu", 100, 1, 1.0, false, WindowType::Menu, true},
        {"tooltip", 100, 1, 1.0, false, WindowType::Tooltip, true},
        {"fully transparent", 100, 1, 0.0, false, WindowType::Normal, true},
        {"transparent without pid", std::nullopt, 1, 0.0, false, WindowType::Normal, true},
        {"almost transparent", 100, 1, 0.01, false, WindowType::Normal, false},
        {"no pid", std::nullopt, 1, 1.0, false, WindowType::Normal, false},
        {"pid of no running app", 999, 1, 1.0, false, WindowType::Normal, false},
        {"file manager, not asked", 200, 1, 1.0, false, WindowType::Normal, false},
        {"file manager, asked", 200, 1, 1.0, true, WindowType::Normal, true},
        {"our toast", own, 0x5001, 1.0, false, WindowType::Normal, true},
        {"our other window", own, 0x5002, 1.0, false, WindowType::Normal, false},
        {"our window without number", own, std::nullopt, 1.0, false, WindowType::Normal, false},
        {"toast number in another app", 100, 0x5001, 1.0, false, WindowType::Normal, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowFind::isExcludedWindow(c.pid, c.number, "owner", std::nullopt, c.alpha,
                                               c.excludeFinder, c.type),
                  c.excluded)
            << c.name;
    OwnWindowRegistry::remove(0x5001);
}

TEST_F(WindowFindTest, UnderThePointerSkipsOverlaysAndTransparentWindows) {
    // Added first, so it ends up behind the three windows added below; the search has to pass over
    // all of them to reach it.
    const auto editor = addWindow(100, "doc", {100, 100, 600, 400});
    sim::SimWindow toast;
    toast.pid = desktop->ownPid();
    toast.title = "toast";
    toast.frame = {200, 200, 100, 50};
    const auto toastId = desktop->addWindow(toast);
    OwnWindowRegistry::add(toastId, "toast");
    // A copy of the toast with the same pid and frame but a window number that is never
    // registered. It has to be skipped all the same, so the registry is not the only thing that
    // hides our own windows here.
    sim::SimWindow statusItem = toast;
    statusItem.title = "Item-0";
    desktop->addWindow(statusItem);
    sim::SimWindow ghost;
    ghost.pid = 100;
    // Belongs to an ordinary application, so full transparency is the only reason to pass over it.
    ghost.alpha = 0;
    ghost.frame = {200, 200, 100, 50};
    desktop->addWindow(ghost);

    // (250, 220) lies inside the overlays' frame, x 200 to 300 and y 200 to 250, as well as inside
    // the editor's.
    desktop->setPointer({250, 220});
    auto found = WindowFind::windowUnderMouse();
    ASSERT_TRUE(found);
    EXPECT_EQ(found->wid, editor);
    EXPECT_EQ(found->pid, 100);
    EXPECT_EQ(found->app, "Editor");
    EXPECT_EQ(found->bundleIdentifier, "org.example.Editor");
    EXPECT_TRUE(sameRect(found->bounds, {100, 100, 600, 400}));
    // A lookup by point fills in neither element nor title; code that needs them cannot take them
    // from this record.
    EXPECT_FALSE(found->element);
    EXPECT_FALSE(found->title);

    // Right and bottom edges belong to what lies beyond.
    EXPECT_FALSE(WindowFind::windowAt({700, 300}));
    // The frame starts at (100, 100) and measures 600 by 400, so it ends at x 700 and y 500: x =
    // 700 is already outside, while half a unit before both edges is still inside.
    EXPECT_TRUE(WindowFind::windowAt({699.5, 499.5}));
    OwnWindowRegistry::remove(toastId);
}

TEST_F(WindowFindTest, WindowWithoutProcessIsFoundWithPidZero) {
    sim::SimWindow w;
    // No pid is set, so the owner is unknown. The window is still found, with 0 standing for the
    // missing process and no bundle identifier.
    w.frame = {0, 0, 300, 300};
    const auto id = desktop->addWindow(w);
    const auto found = WindowFind::windowAt({10, 10});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->wid, id);
    EXPECT_EQ(found->pid, 0);
    EXPECT_FALSE(found->bundleIdentifier);
}

TEST_F(WindowFindTest, FailedListFindsNothing) {
    addWindow(100, "doc", {0, 0, 300, 300});
    // A failed read has to come out as an empty result in both functions, even though a window
    // does lie at the point.
    desktop->failWindowList = true;
    EXPECT_FALSE(WindowFind::windowAt({10, 10}));
    EXPECT_TRUE(WindowFind::allWindows(true, true).empty());
}

TEST_F(WindowFindTest, CurrentBoundsFollowTheWindowWhileOnScreen) {
    const auto id = addWindow(100, "doc", {0, 0, 300, 300});
    // Only pid and wid are filled in; the record's own bounds stay unset, so the answer must come
    // from the desktop.
    WindowData record;
    record.pid = 100;
    record.wid = id;
    // The window moves after the record was made, and the lookup must report (50, 60), not the
    // place where it was created.
    desktop->setFrame(id, {50, 60, 300, 300});
    ASSERT_TRUE(WindowFind::currentBounds(record));
    EXPECT_TRUE(sameRect(*WindowFind::currentBounds(record), {50, 60, 300, 300}));
    record.pid = 101; // another process's window of that number is not this window
    EXPECT_FALSE(WindowFind::currentBounds(record));
    record.pid = 100;
    // A minimized window still exists but is not on screen, so it has no current bounds, just like
    // the removed one below.
    desktop->setMinimized(id, true);
    EXPECT_FALSE(WindowFind::currentBounds(record));
    desktop->removeWindow(id);
    EXPECT_FALSE(WindowFind::currentBounds(record));
}

TEST_F(WindowFindTest, AllWindowsOrderAndMinimized) {
    addApp(300, "org.example.Viewer", "Viewer");
    const auto a = addWindow(100, "A", {0, 30, 500, 400});
    const auto b = addWindow(300, "B", {100, 60, 500, 400});
    const auto c = addWindow(100, "C", {200, 90, 500, 400});
    const auto m1 = addWindow(300, "M1", {10, 30, 500, 400});
    const auto m2 = addWindow(100, "M2", {10, 30, 500, 400});
    desktop->setMinimized(m1, true);
    desktop->setMinimized(m2, true);
    // Only 4 wide, and in none of the expected lists: slivers like this are dropped.
    addWindow(100, "narrow", {0, 30, 4, 400});
    const auto elsewhere = addWindow(100, "other desktop", {0, 30, 500, 400});
    // Moved to another virtual desktop, which also keeps it out of the lists, although its frame
    // would fit this screen.
    desktop->find(elsewhere)->desktop = 1;
    sim::SimWindow panel;
    panel.pid = 100;
    panel.type = WindowType::Dock;
    panel.frame = {0, 0, 1440, 25};
    desktop->addWindow(panel);
    desktop->focus(a); // stacking front to back: a, panel, elsewhere, narrow, m2, m1, c, b

    const auto titles = [](const std::vector<WindowData>& list) {
        // Turns a list into one comparable string: a star marks a minimized window and a question
        // mark a missing title.
        QStringList t;
        for (const auto& d : list)
            t << d.title.value_or("?") + (d.isMinimized ? "*" : "");
        return t.join(' ');
    };
    // Application order (as the applications started), then each application's own order.
    EXPECT_EQ(titles(WindowFind::allWindows(false, false)), "A C B");
    // The first argument adds minimized windows, the second asks for stacking order. Without the
    // latter, application 100 gives its windows front to back (A, M2, C), then application 300
    // gives M1 and B.
    EXPECT_EQ(titles(WindowFind::allWindows(true, false)), "A M2* C M1* B");
    // Front to back; minimized last, in the order found.
    EXPECT_EQ(titles(WindowFind::allWindows(true, true)), "A C B M2* M1*");

    // M2 precedes M1 in the stacked list because application 100 is read before 300. The indexes
    // below rely on that list starting with A, C and B.
    const auto all = WindowFind::allWindows(true, true);
    EXPECT_EQ(all[0].wid, a);
    EXPECT_EQ(all[0].element, a);
    EXPECT_EQ(all[0].app, "Editor");
    EXPECT_EQ(all[0].bundleIdentifier, "org.example.Editor");
    EXPECT_EQ(all[1].wid, c);
    EXPECT_EQ(all[2].wid, b);
    EXPECT_FALSE(all[0].isTimeout);
}

TEST_F(WindowFindTest, OurOwnOverlaysAreNotListed) {
    const auto mine = addWindow(desktop->ownPid(), "Switcher", {0, 30, 500, 400});
    // Same process and same frame as the switcher, but not registered: being ours is not enough to
    // be hidden, so the settings window stays in the list.
    const auto settings = addWindow(desktop->ownPid(), "Settings", {0, 30, 500, 400});
    OwnWindowRegistry::add(mine, "switcher", "Switcher");
    const auto list = WindowFind::allWindows(true, true);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].wid, settings);
    OwnWindowRegistry::remove(mine);
}

TEST_F(WindowFindTest, FrameToleranceIsStrict) {
    const auto id = addWindow(100, "doc", {100, 100, 400, 300});
    // The limit is 8 and does not itself count as a match: 107.9 is 7.9 away from 100 and matches,
    // 108 is exactly 8 away and does not. An element that belongs to no window matches nothing,
    // even with the right frame.
    EXPECT_TRUE(WindowFind::axWindowMatchesFrame(id, {107.9, 100, 400, 300}));
    EXPECT_FALSE(WindowFind::axWindowMatchesFrame(id, {108, 100, 400, 300}));
    EXPECT_FALSE(WindowFind::axWindowMatchesFrame(id + 1, {100, 100, 400, 300}));
}

TEST_F(WindowFindTest, OwnershipTestsAnswerWhileTheMainThreadWaits) {
    const auto mine = addWindow(desktop->ownPid(), "Launcher", {0, 30, 500, 400});
    OwnWindowRegistry::add(mine, "launcher", "Launcher");
    // The main thread blocks on the answer; a test that waited for the main thread would hang.
    auto answer = std::async(std::launch::async, [&] {
        // The async launch policy runs this on a thread of its own. Under the default policy it
        // could be put off until get(), and wait_for would then report it as deferred instead of
        // ready.
        return WindowFind::isExcludedWindow(desktop->ownPid(), mine, "Vantaloop", QString("Launcher"), 1.0,
                                            false);
    });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_TRUE(answer.get());
    OwnWindowRegistry::remove(mine);
}
