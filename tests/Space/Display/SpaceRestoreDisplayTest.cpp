// Capture and restore on the real desktop (Xvfb + openbox) with xterm windows: moved or raised
// windows come back each to its own frame, also with a monitor unplugged, and a terminal that
// quit is started again from its desktop entry.
#include "Input/Windows/Display/DesktopClients.h"
#include "Platform/Linux/DesktopAppOpener.h"
#include "Platform/Linux/DesktopAppResolver.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Space/LiveDesktop.h"
#include "Space/SpaceCapture.h"
#include "Space/SpaceGeometry.h"
#include "Space/SpaceRestore.h"
#include "support/InstalledEntry.h"
#include "support/TestMonitors.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vl;

namespace {

const QString entryId = QStringLiteral("vl-space-term");

class SpaceRestoreDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
        // One installed application: xterm, known by its window class.
        apps = test::installedEntry(dataDir.path(), entryId,
                                    "Name=Space Term\nStartupWMClass=XTerm\n"
                                    // Started detached, the terminal would keep this test's output
                                    // open after it ends and hold up the test runner: its output
                                    // goes nowhere.
                                    "Exec=sh -c \"exec xterm -T vl-space-reopened -geometry 60x16+40+60 "
                                    "-e sleep 600 >/dev/null 2>&1\"\n");
        ASSERT_NE(apps, nullptr);
        system = x11::X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        system->setAppResolver(makeDesktopAppResolver(apps));
        WindowSystem::setShared(system);
        opener = std::make_shared<DesktopAppOpener>(apps);
        waiter = std::make_unique<ChangeWaiter>();
    }
    void TearDown() override {
        if (system) {
            // Terminals started from the entry run detached: close them politely.
            const LiveDesktop desktop = LiveDesktop::read(*system);
            for (const auto& w : desktop.windows())
                if (w.title && w.title->startsWith("vl-space-")) system->pressCloseButton(w.number);
        }
        clients.clear();
        WindowSystem::setShared(nullptr);
    }

    std::optional<LiveWindow> find(const QString& title) {
        const LiveDesktop desktop = LiveDesktop::read(*system);
        for (const auto& w : desktop.windows())
            if (w.title == title) return w;
        return std::nullopt;
    }
    LiveWindow open(const QString& title, int x, int y) {
        clients.push_back(std::make_unique<XtermClient>(title, x, y));
        std::optional<LiveWindow> found;
        EXPECT_TRUE(waiter->waitFor([&] { return (found = find(title)).has_value(); }))
            << title.toStdString();
        if (found) waiter->follow(found->number);
        return found.value_or(LiveWindow{});
    }
    bool restore(const SpaceTable& space) {
        SpaceRestore run(space, SpaceRestoreMode::keep, *system, *opener);
        bool finished = false;
        QObject::connect(&run, &SpaceRestore::finished, [&] { finished = true; });
        run.start();
        return waiter->waitFor([&] { return finished; }, 20000);
    }

    // xterm sizes go by character cells: a frame comes back within one cell.
    static bool near(const QRectF& a, const QRectF& b) {
        return std::abs(a.x() - b.x()) <= 2 && std::abs(a.y() - b.y()) <= 2 &&
               std::abs(a.width() - b.width()) <= 14 && std::abs(a.height() - b.height()) <= 20;
    }

    QTemporaryDir dataDir;
    std::shared_ptr<LinuxInstalledApps> apps;
    std::shared_ptr<x11::X11WindowSystem> system;
    std::shared_ptr<DesktopAppOpener> opener;
    std::unique_ptr<ChangeWaiter> waiter;
    std::vector<std::unique_ptr<XtermClient>> clients;
};

} // namespace

TEST_F(SpaceRestoreDisplay, MovedWindowsReturnToTheirCapturedFrames) {
    const LiveWindow a = open("vl-space-a", 100, 120);
    const LiveWindow b = open("vl-space-b", 600, 300);
    ASSERT_EQ(a.appId, entryId);
    const SpaceTable space = captureLayout(LiveDesktop::read(*system), system->screens(), {0, 0},
                                           SpaceScreen::all, "desk", SpaceFocusMode::keep, 0);
    const auto screens = SpaceGeometry::sortedScreens(system->screens());
    const auto mapping = SpaceGeometry::mapScreens(space.screens, screens);
    QList<QRectF> captured;
    for (const auto& w : space.windows)
        if (w.bundleIdentifier == entryId) captured << *SpaceGeometry::targetFrame(w, mapping, screens);
    ASSERT_EQ(captured.size(), 2);

    system->setFrame(a.number, QRectF(300, 400, 500, 300));
    system->setFrame(b.number, QRectF(20, 40, 400, 250));
    ASSERT_TRUE(waiter->waitFor([&] { return find("vl-space-b")->frame.x() < 100; }));

    ASSERT_TRUE(restore(space));
    // Each to its own place: the restore claims them in the order the capture wrote them.
    EXPECT_TRUE(waiter->waitFor([&] {
        return near(find("vl-space-a")->frame, a.frame) && near(find("vl-space-b")->frame, b.frame);
    })) << find("vl-space-a")->frame.x()
        << "," << find("vl-space-a")->frame.y();
}

// Three windows of one application, raised in another order after the capture: each keeps
// its own place, and the restore moves none of them.
TEST_F(SpaceRestoreDisplay, SameApplicationWindowsRaisedInAnotherOrderStayEachInItsOwnPlace) {
    const std::vector<LiveWindow> windows{open("vl-space-1", 102, 164), open("vl-space-2", 602, 364),
                                          open("vl-space-3", 1102, 564)};
    const SpaceTable space = captureLayout(LiveDesktop::read(*system), system->screens(), {0, 0},
                                           SpaceScreen::all, "desk", SpaceFocusMode::keep, 0);
    const auto frontToBack = [&] {
        QStringList titles;
        const LiveDesktop desktop = LiveDesktop::read(*system);
        for (const auto& w : desktop.windows())
            if (w.title && w.title->startsWith("vl-space-")) titles << *w.title;
        return titles;
    };
    ASSERT_EQ(frontToBack(), QStringList({"vl-space-3", "vl-space-2", "vl-space-1"}));
    system->raiseWindow(windows[0].number);
    ASSERT_TRUE(waiter->waitFor([&] { return frontToBack().front() == "vl-space-1"; }));
    system->raiseWindow(windows[2].number);
    ASSERT_TRUE(waiter->waitFor([&] {
        return frontToBack() == QStringList({"vl-space-3", "vl-space-1", "vl-space-2"});
    }));

    ASSERT_TRUE(restore(space));
    for (const LiveWindow& w : windows)
        EXPECT_TRUE(near(find(*w.title)->frame, w.frame))
            << w.title->toStdString() << " at " << find(*w.title)->frame.x() << ","
            << find(*w.title)->frame.y();
}

// Two windows on each of two monitors, the right one unplugged before the restore: the left
// monitor's saved windows claim the windows saved there, and none is left exactly under another.
TEST_F(SpaceRestoreDisplay, WithTheRightMonitorGoneTheLeftWindowsKeepTheirOwnAndNoneIsCovered) {
    test::TestMonitors monitors;
    if (!monitors.usable()) GTEST_SKIP() << "no test desktop whose monitors may be changed";
    ASSERT_TRUE(waiter->waitFor([&] { return system->screens().size() == 2; }));
    const int right = monitors.right().x();
    const LiveWindow a = open("vl-space-a", 40, 60);
    const LiveWindow b = open("vl-space-b", right - 480, right / 2);
    const LiveWindow c = open("vl-space-c", right + 40, 100);
    const LiveWindow d = open("vl-space-d", right + 200, right / 2 + 40); // in front
    const SpaceTable space = captureLayout(LiveDesktop::read(*system), system->screens(), {0, 0},
                                           SpaceScreen::all, "desk", SpaceFocusMode::keep, 0);
    ASSERT_EQ(space.screens.size(), 2);

    ASSERT_TRUE(monitors.removeRight());
    ASSERT_TRUE(waiter->waitFor([&] { return system->screens().size() == 1; }));
    ASSERT_TRUE(restore(space));
    EXPECT_TRUE(near(find("vl-space-a")->frame, a.frame)) << find("vl-space-a")->frame.x();
    EXPECT_TRUE(near(find("vl-space-b")->frame, b.frame)) << find("vl-space-b")->frame.x();
    for (const LiveWindow& moved : {c, d})
        for (const LiveWindow& kept : {a, b})
            EXPECT_FALSE(near(find(*moved.title)->frame, kept.frame))
                << moved.title->toStdString() << " lies on " << kept.title->toStdString();
}

TEST_F(SpaceRestoreDisplay, AQuitTerminalIsStartedAgainFromItsDesktopEntry) {
    const LiveWindow a = open("vl-space-quits", 200, 150);
    ASSERT_EQ(a.appId, entryId);
    const SpaceTable space = captureLayout(LiveDesktop::read(*system), system->screens(), {0, 0},
                                           SpaceScreen::all, "desk", SpaceFocusMode::keep, 0);
    clients.clear(); // the terminal quits
    ASSERT_TRUE(waiter->waitFor([&] { return !find("vl-space-quits"); }));

    ASSERT_TRUE(restore(space));
    const auto reopened = find("vl-space-reopened");
    ASSERT_TRUE(reopened.has_value());
    EXPECT_TRUE(waiter->waitFor([&] { return near(find("vl-space-reopened")->frame, a.frame); }))
        << find("vl-space-reopened")->frame.x() << "," << find("vl-space-reopened")->frame.y();
}

// The xterm is sent to another desktop of the user's; the restore brings it back to the desktop
// the user is on and places it there, and the user's desktop never changes.
TEST_F(SpaceRestoreDisplay, AWindowOnAnotherDesktopComesToTheUsersDesktopWhichStays) {
    const LiveWindow away = open("vl-space-away", 150, 130);
    ASSERT_EQ(away.appId, entryId);
    const SpaceTable space = captureLayout(LiveDesktop::read(*system), system->screens(), {0, 0},
                                           SpaceScreen::all, "desk", SpaceFocusMode::keep, 0);
    auto connection = x11::XConnection::open();
    ASSERT_NE(connection, nullptr);
    const auto currentDesktop = [&] {
        x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection->get(),
            xcb_get_property(connection->get(), 0, connection->root(),
                             connection->atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1),
            nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) return std::uint32_t(0xFFFFFFFF);
        return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    };
    const std::uint32_t before = currentDesktop();
    ASSERT_NE(before, 0xFFFFFFFFu) << "the window manager offers desktops";
    xcb_client_message_event_t move{};
    move.response_type = XCB_CLIENT_MESSAGE;
    move.format = 32;
    move.window = away.number;
    move.type = connection->atom("_NET_WM_DESKTOP");
    move.data.data32[0] = before + 1;
    move.data.data32[1] = 2;
    xcb_send_event(connection->get(), 0, connection->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&move));
    connection->flush();
    ASSERT_TRUE(waiter->waitFor([&] {
        const auto w = find("vl-space-away");
        return w && !w->onCurrentDesktop;
    }));

    ASSERT_TRUE(restore(space));
    EXPECT_TRUE(waiter->waitFor([&] {
        const auto w = find("vl-space-away");
        return w && w->onCurrentDesktop && near(w->frame, away.frame);
    }));
    EXPECT_EQ(currentDesktop(), before);
    const auto info = system->window(away.number);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->onScreen);
}
