/*
 * Runs the window code against a real X server and window manager, with xterm processes as the
 * windows to act on. The fixture installs one window system as the shared one, and open() starts a
 * client and returns its record once it is the active window. A test then acts through
 * SwiftManager or the window system and waits for the result to be reported, because the window
 * manager carries out requests in its own time. Windows are found by title, so titles must not
 * repeat within a test.
 */
#include "DesktopClients.h"
#include "Input/Windows/SwiftManager.h"
#include "Input/Windows/WindowFind.h"
#include "Input/Windows/WindowList.h"
#include "support/Display.h"

#include <algorithm>
#include <cmath>

using namespace vl;

namespace {

// Compares position and size separately, limits included. With a tolerance of 20, a wanted width
// of 500 accepts 480 to 520.
bool near(const QRectF& a, const QRectF& b, double tolerance) {
    return std::abs(a.x() - b.x()) <= tolerance && std::abs(a.y() - b.y()) <= tolerance &&
           std::abs(a.width() - b.width()) <= tolerance && std::abs(a.height() - b.height()) <= tolerance;
}

class WindowControlDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // An unset and an empty DISPLAY both skip the test. Skipping leaves SetUp here, so the
        // members below stay null.
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        system = x11::X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        WindowSystem::setShared(system);
        waiter = std::make_unique<ChangeWaiter>();
        manager = std::make_unique<SwiftManager>();
    }
    // Also runs after a skipped or failed SetUp, so it must cope with a null manager and no
    // clients. Clearing the clients blocks until the window manager has let their windows go,
    // which keeps them from disturbing the next test.
    void TearDown() override {
        manager.reset();
        clients.clear();
        WindowSystem::setShared(nullptr);
    }

    // Starts an xterm and waits until the window manager lists its window.
    WindowData open(const QString& title, int x, int y) {
        clients.push_back(std::make_unique<XtermClient>(title, x, y));
        std::optional<WindowData> found;
        // Being listed is not enough: the window must be active too. Tests count on this, for
        // example when they expect the last opened window in front.
        const bool listed = waiter->waitFor([&] {
            found = find(title);
            return found && system->activeWindow() == found->wid;
        });
        EXPECT_TRUE(listed) << "no window " << title.toStdString();
        if (found) waiter->follow(found->wid);
        // After a timeout this may be a window that is listed but not active, or an empty record.
        // The failure is already noted, but the test goes on, so callers that need a real window
        // assert on wid.
        return found.value_or(WindowData{});
    }

    std::optional<WindowData> find(const QString& title) {
        // The first argument takes in minimized windows, which lets MinimizesAndRestores find its
        // window after hiding it.
        for (auto& d : WindowFind::allWindows(true, true))
            if (d.title == title) return d;
        return std::nullopt;
    }

    // The desktop's main screen; maximizing and centring rely on it being marked.
    ScreenRect screen() {
        const auto main = mainScreen(system->screens());
        EXPECT_TRUE(main) << "no screen is marked as the main one";
        return main.value_or(ScreenRect{});
    }

    std::shared_ptr<x11::X11WindowSystem> system;
    std::unique_ptr<ChangeWaiter> waiter;
    std::unique_ptr<SwiftManager> manager;
    // In the order of opening, so clients[0] belongs to the first open() call. Held by pointer
    // because an XtermClient cannot be copied or moved.
    std::vector<std::unique_ptr<XtermClient>> clients;
};

} // namespace

TEST_F(WindowControlDisplay, ListsClientWindowsWithTitlesPidsAndFrames) {
    const auto a = open("vl-list-a", 100, 120);
    const auto b = open("vl-list-b", 700, 300);
    ASSERT_NE(a.wid, 0u);
    ASSERT_NE(b.wid, 0u);
    EXPECT_EQ(a.pid, clients[0]->pid());
    EXPECT_EQ(b.pid, clients[1]->pid());
    EXPECT_EQ(a.bundleIdentifier, "wmclass:XTerm");
    EXPECT_EQ(a.app, "XTerm");
    EXPECT_EQ(a.element, a.wid);
    // The frame includes the decorations and sits where the client asked.
    EXPECT_EQ(a.bounds.topLeft(), QPointF(100, 120));
    EXPECT_GT(a.bounds.width(), 200);

    // Front to back: the last opened is in front; the panel of the desktop is never listed.
    const auto all = WindowFind::allWindows(true, true);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[0].wid, b.wid);
    for (const auto& d : all)
        EXPECT_NE(d.title, "panel");

    const auto apps = WindowList::regularApplications();
    const auto frames = WindowList::windowFramesByPid(WindowList::onScreenWindowInfo());
    bool sawA = false;
    for (const auto& app : apps) {
        if (app.pid != a.pid) continue;
        const auto windows = WindowList::appWindows(app, frames);
        // Both xterms share a class but are separate processes, so the entry with a's pid holds
        // one window, not two.
        ASSERT_EQ(windows.normal.size(), 1u);
        EXPECT_EQ(windows.normal[0].wid, a.wid);
        EXPECT_EQ(windows.normal[0].wid, WindowList::windowNumberForFrame(app, frames, a.bounds));
        sawA = true;
    }
    // Without this the test would pass when no application has a's pid, as the checks in the loop
    // would never run.
    EXPECT_TRUE(sawA);
}

// An xterm a test ends is off the window manager's list by the time its end returns: the next
// client started (the next test's) may get the same window numbers, and the window manager must
// be done with the old windows before then, or it acts on the new ones.
TEST_F(WindowControlDisplay, AnEndedXtermIsLetGoByTheWindowManager) {
    const auto a = open("vl-ended", 100, 120);
    ASSERT_NE(a.wid, 0u);
    ManagedWindows managed;
    const auto holds = [&managed](xcb_window_t window) {
        const auto listed = managed.all();
        return std::find(listed.begin(), listed.end(), window) != listed.end();
    };
    // ManagedWindows gives an empty list when it cannot read one, so the window must be seen here
    // first for its absence below to mean anything.
    ASSERT_TRUE(holds(xcb_window_t(a.wid)));
    clients.clear();
    // No wait here on purpose: the client's destructor has to have done the waiting.
    EXPECT_FALSE(holds(xcb_window_t(a.wid)));
}

TEST_F(WindowControlDisplay, FindsTheWindowUnderThePointer) {
    const auto a = open("vl-under-a", 100, 120);
    const auto b = open("vl-under-b", 900, 120);
    // With the root as destination the position is absolute. It lies 100 right of and 80 below the
    // corner asked for b, and well to the right of a's corner.
    xcb_warp_pointer(waiter->get(), XCB_NONE, waiter->root(), 0, 0, 0, 0, 1000, 200);
    xcb_flush(waiter->get());
    // The warp goes out on the waiter's connection while the window system reads the pointer, so
    // the new position has to be awaited.
    ASSERT_TRUE(waiter->waitFor([&] { return system->pointerLocation() == QPointF(1000, 200); }));
    auto under = WindowFind::windowUnderMouse();
    ASSERT_TRUE(under);
    EXPECT_EQ(under->wid, b.wid);
    EXPECT_EQ(under->pid, b.pid);
    under = WindowFind::windowAt(a.bounds.center());
    ASSERT_TRUE(under);
    EXPECT_EQ(under->wid, a.wid);
    EXPECT_FALSE(WindowFind::windowAt({1900, 1000}));
}

TEST_F(WindowControlDisplay, ActivatesMovesAndResizes) {
    const auto a = open("vl-move-a", 100, 120);
    open("vl-move-b", 400, 300);
    manager->activateWindow(a);
    ASSERT_TRUE(waiter->waitFor([&] { return system->activeWindow() == a.wid; }));
    EXPECT_EQ(WindowFind::allWindows(false, true).front().wid, a.wid);

    const QRectF target(300, 250, 500, 400);
    ASSERT_TRUE(system->setFrame(a.wid, target));
    // xterm sizes come in character cells, so the size lands within one cell.
    ASSERT_TRUE(waiter->waitFor([&] {
        // near() alone would let the corner be off by 20 as well, so the corner is compared
        // exactly and the tolerance serves the size.
        const auto bounds = WindowFind::currentBounds(a);
        return bounds && bounds->topLeft() == target.topLeft() && near(*bounds, target, 20);
    }));
}

TEST_F(WindowControlDisplay, MinimizesAndRestores) {
    const auto a = open("vl-min-a", 100, 120);
    manager->minimizeWindow(a);
    ASSERT_TRUE(waiter->waitFor([&] {
        const auto info = system->window(a.wid);
        return info && info->minimized && !info->onScreen;
    }));
    // A minimized window has no current bounds, though the window system still knows it.
    EXPECT_FALSE(WindowFind::currentBounds(a));
    const auto listed = find("vl-min-a");
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->isMinimized);
    bool withoutMinimized = false;
    for (const auto& d : WindowFind::allWindows(false, true))
        withoutMinimized |= d.wid == a.wid;
    EXPECT_FALSE(withoutMinimized);

    // Takes no window: what to restore comes from the manager's own list, so the same manager must
    // have minimized it.
    manager->restoreMinimizedWindow();
    ASSERT_TRUE(waiter->waitFor([&] {
        const auto info = system->window(a.wid);
        return info && !info->minimized && system->activeWindow() == a.wid;
    }));
    EXPECT_TRUE(manager->minList().empty());
}

TEST_F(WindowControlDisplay, MaximizesAndGoesBack) {
    const auto a = open("vl-max-a", 100, 120);
    const QRectF original = a.bounds;
    manager->maximizeWindow(a, SwiftMaximizeMode::max);
    const QRectF visible = screen().visibleFrame;
    ASSERT_TRUE(waiter->waitFor([&] {
        const auto bounds = WindowFind::currentBounds(a);
        return bounds && near(*bounds, visible, SwiftManager::maximizedTolerance);
    })) << "not maximized";
    ASSERT_EQ(manager->maxList().size(), 1u);

    // The same call with the same mode undoes the first one; the entry in maxList goes once the
    // frame is back.
    manager->maximizeWindow(a, SwiftMaximizeMode::max);
    ASSERT_TRUE(waiter->waitFor([&] {
        const auto bounds = WindowFind::currentBounds(a);
        // Tighter than the 20 used for a free resize, as this size was the xterm's own to begin
        // with.
        return bounds && near(*bounds, original, 1);
    })) << "saved frame not put back";
    EXPECT_TRUE(manager->maxList().empty());
}

TEST_F(WindowControlDisplay, EntersAndLeavesFullScreen) {
    const auto a = open("vl-full-a", 100, 120);
    manager->maximizeWindow(a, SwiftMaximizeMode::full);
    ASSERT_TRUE(waiter->waitFor([&] {
        const auto info = system->window(a.wid);
        // Full screen must cover the screen's whole frame exactly, whereas maximizing aims at
        // visibleFrame.
        return info && info->fullScreen && info->bounds == screen().frame;
    }));
    manager->maximizeWindow(a, SwiftMaximizeMode::full);
    ASSERT_TRUE(waiter->waitFor([&] {
        const auto info = system->window(a.wid);
        return info && !info->fullScreen && near(info->bounds, a.bounds, 1);
    }));
}

TEST_F(WindowControlDisplay, ClosesWithTheCloseButtonAndWithTheShortcut) {
    const auto a = open("vl-close-a", 100, 120);
    const auto b = open("vl-close-b", 700, 300);
    manager->closeWindow(a, SwiftCloseMode::direct);
    ASSERT_TRUE(waiter->waitFor([&] { return !system->window(a.wid); })) << "close button";
    EXPECT_TRUE(system->window(b.wid));

    const auto c = open("vl-close-c", 100, 120);
    ASSERT_TRUE(waiter->waitFor([&] { return system->activeWindow() == c.wid; }));
    // c is active after opening. Activating b first makes sure that standard mode really has to
    // bring c forward before the key is sent.
    manager->activateWindow(b);
    ASSERT_TRUE(waiter->waitFor([&] { return system->activeWindow() == b.wid; }));
    // Standard mode brings c to the front first, then sends Ctrl+W to it alone.
    manager->closeWindow(c, SwiftCloseMode::standard);
    ASSERT_TRUE(waiter->waitFor([&] { return !system->window(c.wid); })) << "shortcut";
    EXPECT_TRUE(system->window(b.wid));
}

TEST_F(WindowControlDisplay, ShortcutIsNotSentToAWindowThatIsNotActive) {
    const auto a = open("vl-guard-a", 100, 120);
    const auto b = open("vl-guard-b", 700, 300);
    ASSERT_EQ(system->activeWindow(), b.wid);
    EXPECT_FALSE(system->postCloseShortcut(a.wid));
    // A condition that is never true makes this a pause of about 300 ms that still handles Qt
    // events. It gives a wrongly sent shortcut time to close a window before the checks.
    waiter->waitFor([] { return false; }, 300);
    EXPECT_TRUE(system->window(a.wid));
    EXPECT_TRUE(system->window(b.wid));
}

TEST_F(WindowControlDisplay, WindowWithoutPoliteCloseIsNeverForcedAndGetsItsPidFromTheServer) {
    // The window belongs to this test process, which is why its pid is expected to be ownPid(). It
    // is not in clients and goes when the test body ends, before TearDown.
    BareClientWindow bare("vl-bare", 200, 200);
    ASSERT_TRUE(waiter->waitFor([&] { return find("vl-bare").has_value(); }));
    const auto record = *find("vl-bare");
    EXPECT_EQ(record.wid, bare.window());
    EXPECT_EQ(record.pid, system->ownPid()); // no _NET_WM_PID: the X-Resource extension answers
    EXPECT_EQ(record.bundleIdentifier, "wmclass:Bare");

    // The window manager would kill a client without WM_DELETE_WINDOW: no close button here.
    EXPECT_FALSE(system->pressCloseButton(bare.window()));
    manager->closeWindow(record, SwiftCloseMode::direct);
    waiter->waitFor([] { return false; }, 300);
    EXPECT_TRUE(bare.connected());
    // A client closed by force loses its window along with its connection, so a window that is
    // still known shows the request was left undone.
    EXPECT_TRUE(system->window(bare.window()));
}
