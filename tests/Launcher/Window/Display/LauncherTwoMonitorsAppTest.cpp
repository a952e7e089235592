// The real executable on a desktop of two monitors, the pointer on the second: the switcher's
// notice that the window manager holds its shortcut shows there, and the launcher opened there
// comes onto the first monitor when the second is unplugged, centred there as it opens.
#include "Platform/X11/XConnection.h"
#include "support/Display.h"
#include "support/Monitors.h"
#include "support/RunningApp.h"
#include "support/XTestInput.h"

#include <gtest/gtest.h>

#include <QProcess>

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

} // namespace

TEST(LauncherTwoMonitorsApp, NoticeOnThePointersMonitorLauncherCentredOnTheOtherWhenItsMonitorGoes) {
    VL_REQUIRE_TWO_MONITORS();
    const auto all = test::monitors();
    const test::Monitor first = all[0], second = all[1];
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(second.frame.center().x()),
                       QString::number(second.frame.center().y())});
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

    {
        test::MonitorUnplugged unplugged(second);
        ASSERT_TRUE(unplugged.gone());
        std::optional<QRect> now;
        EXPECT_TRUE(spinUntil(
            [&] {
                const auto launcher = ownWindow(*x, true);
                now = launcher ? std::optional<QRect>(launcher->rect) : std::nullopt;
                return now && first.frame.contains(*now);
            },
            5000))
            << "launcher at " << (now ? now->x() : -1) << "," << (now ? now->y() : -1) << "\n"
            << app.output().toStdString();
        // Centred there, as it opens: across the monitor, and down it but for the tray's panel.
        const auto placed = settled(*x, true);
        ASSERT_TRUE(placed) << "the launcher did not settle";
        EXPECT_NEAR(placed->center().x(), first.frame.center().x(), 2)
            << "launcher at " << placed->x() << "," << placed->y();
        EXPECT_NEAR(placed->center().y(), first.frame.center().y(), 40)
            << "launcher at " << placed->x() << "," << placed->y();
    }
    EXPECT_TRUE(app.stop()) << app.output().toStdString();
}
