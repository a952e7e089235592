// The real executable on a desktop of two monitors: a new user's launcher opens centred on the
// pointer's monitor; with the pointer on the second, the switcher's notice that the window
// manager holds its shortcut shows there, and the launcher opened there is placed again as it
// opens, centred on the monitor left, each time the monitor it is on goes.
#include "Platform/X11/XConnection.h"
#include "Store/DatabaseManager.h"
#include "Store/StoreTestSupport.h"
#include "support/Display.h"
#include "support/Monitors.h"
#include "support/RunningApp.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>

using namespace vl;

namespace {

using test::appWindows;
using test::FoundWindow;
using test::spinUntil;

// The launcher: the one large window of ours the window manager holds; the toast: a wide one
// it does not hold.
std::optional<FoundWindow> ownWindow(x11::XConnection& x, bool managed) {
    for (const auto& w : appWindows(x, x.root()))
        if ((w.parent != x.root()) == managed && w.rect.width() >= 150 && w.rect.height() >= 30) return w;
    return std::nullopt;
}

// Where the window is once it has stopped moving.
std::optional<QRect> settled(x11::XConnection& x, bool managed) {
    std::optional<QRect> last;
    bool still = spinUntil(
        [&] {
            test::settleFor(200);
            const auto now = ownWindow(x, managed);
            const bool same = now && last && now->rect == *last;
            last = now ? std::optional<QRect>(now->rect) : std::nullopt;
            return same;
        },
        5000);
    return still ? last : std::nullopt;
}

void movePointerTo(const QPoint& point) {
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

} // namespace

// A new user's launcher opens at the end of onboarding, while its store is still being read: it
// is measured with nothing built, then again with what it shows. With every panel hidden it shows
// the toolbar alone, and the window manager may carry out that second size after the first paint
// has asked the server where the window is; the window stays where it asked to be, centred.
TEST(LauncherTwoMonitorsApp, OpenedAfterOnboardingWithEveryPanelHiddenItIsCentredOnThePointersMonitor) {
    VL_REQUIRE_TWO_MONITORS();
    const test::Monitor first = test::monitors()[0];
    movePointerTo(first.frame.center());
    test::RunningApp app({{"appFirstRun", QJsonObject{{"type", "bool"}, {"value", true}}}});
    {
        QDir().mkpath(QFileInfo(app.databasePath()).absolutePath());
        DatabaseManager store(app.databasePath());
        store.updatePanelVisibility(store.addPanel(QStringLiteral("Web")), false);
        test::settle(store);
    }
    ASSERT_TRUE(app.start(false)) << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    std::optional<FoundWindow> onboarding;
    ASSERT_TRUE(spinUntil([&] { return (onboarding = ownWindow(*x, true)).has_value(); }, 15000))
        << app.output().toStdString();
    // Its two pages through with their defaults, as a person types them.
    constexpr uint8_t kReturn = 36;
    test::settleFor(300);
    test::press(*x, kReturn);
    test::settleFor(300);
    test::press(*x, kReturn);
    ASSERT_TRUE(app.hasStarted()) << app.output().toStdString();
    std::optional<FoundWindow> launcher;
    ASSERT_TRUE(spinUntil(
        [&] {
            launcher = ownWindow(*x, true);
            return launcher && launcher->id != onboarding->id;
        },
        8000))
        << app.output().toStdString();
    const auto opened = settled(*x, true);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(first.frame.contains(*opened)) << "launcher at " << opened->x() << "," << opened->y();
    EXPECT_NEAR(opened->center().x(), first.frame.center().x(), 2);
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}

TEST(LauncherTwoMonitorsApp, NoticeOnThePointersMonitorLauncherCentredOnTheOneLeftWhenItsMonitorGoes) {
    VL_REQUIRE_TWO_MONITORS();
    const auto all = test::monitors();
    const test::Monitor first = all[0], second = all[1];
    movePointerTo(second.frame.center());
    test::RunningApp app;
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    // A fresh home: the switcher says its shortcut is held, on the monitor the user is at.
    const auto notice = settled(*x, false);
    ASSERT_TRUE(notice) << "no notice\n" << app.output().toStdString();
    EXPECT_TRUE(second.frame.contains(*notice)) << "notice at " << notice->x() << "," << notice->y();
    EXPECT_NEAR(notice->center().x(), second.frame.center().x(), 2);

    // A second launch opens the launcher, on the pointer's monitor.
    ASSERT_TRUE(app.launchAgain()) << app.output().toStdString();
    ASSERT_TRUE(spinUntil([&] { return ownWindow(*x, true).has_value(); }, 5000))
        << app.output().toStdString();
    const auto opened = settled(*x, true);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(second.frame.contains(*opened));

    // Centred on the monitor, as it opens: across it, and down it but for the tray's panel.
    std::optional<QRect> at;
    const auto centredOn = [&](const QRect& monitor) {
        return spinUntil(
            [&] {
                at = settled(*x, true);
                return at && std::abs(at->center().x() - monitor.center().x()) <= 2 &&
                       std::abs(at->center().y() - monitor.center().y()) <= 40;
            },
            8000);
    };
    const auto where = [&] {
        return QStringLiteral("launcher at %1,%2\n").arg(at ? at->x() : -1).arg(at ? at->y() : -1) +
               app.output();
    };

    // Each monitor it is on goes in turn; it is centred on the one left each time.
    test::MonitorsPutBack putBack;
    test::deleteMonitor(second.name);
    ASSERT_TRUE(spinUntil([&] { return !test::monitorNamed(second.name); }, 5000));
    EXPECT_TRUE(centredOn(first.frame)) << "its monitor unplugged: " << where().toStdString();
    // Without monitors of its own the server shows its whole screen as one.
    test::deleteMonitor(first.name);
    ASSERT_TRUE(
        spinUntil([&] { return test::monitors().size() == 1 && !test::monitorNamed(first.name); }, 5000));
    EXPECT_TRUE(centredOn(test::monitors().front().frame))
        << "the other unplugged: " << where().toStdString();
    const QRect smaller(first.frame.topLeft(), QSize(1600, 900));
    test::setMonitor(first.name, smaller, first.output);
    ASSERT_TRUE(spinUntil(
        [&] {
            return test::monitors().size() == 1 &&
                   test::monitorNamed(first.name).value_or(test::Monitor{}).frame == smaller;
        },
        5000));
    EXPECT_TRUE(centredOn(smaller)) << "a smaller monitor in place of the whole screen: "
                                    << where().toStdString();
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}
