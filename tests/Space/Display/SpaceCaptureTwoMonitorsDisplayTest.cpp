// "Current screen" on a desktop of two monitors: the front window's monitor, while the pointer
// is at the tray on the other one, as when a snapshot is taken from the tray menu.
#include "Input/Windows/Display/DesktopClients.h"
#include "Platform/Linux/DesktopAppResolver.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Space/LiveDesktop.h"
#include "Space/SpaceManager.h"
#include "support/Display.h"
#include "support/InstalledEntry.h"
#include "support/Monitors.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vl;

TEST(SpaceCaptureTwoMonitorsDisplay, CurrentScreenIsTheFrontWindowsMonitorNotThePointers) {
    VL_REQUIRE_TWO_MONITORS();
    // xterm as an installed application, known by its window class: a snapshot holds application windows.
    QTemporaryDir dataDir;
    const auto apps = test::installedEntry(dataDir.path(), QStringLiteral("vl-capture-term"),
                                           "Name=Capture Term\nStartupWMClass=XTerm\nExec=xterm\n");
    ASSERT_NE(apps, nullptr);
    auto system = x11::X11WindowSystem::open();
    ASSERT_NE(system, nullptr);
    system->setAppResolver(makeDesktopAppResolver(apps));
    WindowSystem::setShared(system);
    const auto monitors = test::monitors();
    const QRect first = monitors[0].frame, second = monitors[1].frame;
    ChangeWaiter waiter;
    // An application window on the monitor (the desktop has no other).
    const auto onMonitor = [](const LiveWindow& w, const QRect& monitor) {
        return !w.frame.isEmpty() && monitor.contains(w.frame.center().toPoint());
    };
    const auto shownOn = [&](const QRect& monitor) {
        return waiter.waitFor([&] {
            const auto windows = LiveDesktop::read(*system).windows();
            return std::any_of(windows.begin(), windows.end(),
                               [&](const auto& w) { return onMonitor(w, monitor); });
        });
    };
    // The one on the first monitor opens last: in front.
    XtermClient onSecond(QStringLiteral("vl-capture-second"), second.x() + 100, 120);
    ASSERT_TRUE(shownOn(second));
    XtermClient onFirst(QStringLiteral("vl-capture-first"), first.x() + 100, 120);
    ASSERT_TRUE(shownOn(first));
    ASSERT_TRUE(waiter.waitFor([&] {
        const auto front = LiveDesktop::read(*system).windows();
        return !front.empty() && onMonitor(front.front(), first);
    }));
    // The pointer where a tray in the top right corner is.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(second.right() - 10),
                       QString::number(second.top() + 10)});
    ASSERT_TRUE(waiter.waitFor([&] { return second.contains(system->pointerLocation().toPoint()); }));

    const auto windows = SpaceManager::captureWindows(SpaceScreen::current);
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].screenIndex, 0);
    EXPECT_TRUE(windows[0].isFront);
    WindowSystem::setShared(nullptr);
}
