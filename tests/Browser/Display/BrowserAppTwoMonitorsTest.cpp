// The real executable on a desktop of two monitors side by side at twice the scale (the desktop's,
// else QT_SCALE_FACTOR=2): a browser window dragged by its bar until it reaches onto the second
// monitor takes a press on its part there as its own (its grip, there, resizes it) and still
// hides on a press outside it on that monitor; its bar and grip follow a pointer that crosses
// from one monitor to the other pixel for pixel, though Qt's points jump there. Input comes from
// xdotool as its own program; frames are read from the X server.
#include "../TestProxies.h"
#include "BrowserAppSupport.h"
#include "support/Monitors.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vl;
using namespace vl::test;

namespace {

// Two monitors side by side at twice the scale (the desktop's, else QT_SCALE_FACTOR=2), and the
// real app with a browser window open.
class BrowserAppTwoMonitors : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_TWO_MONITORS();
        const auto screens = monitors();
        first = screens[0].frame;
        second = screens[1].frame;
        if (second.left() != first.right() + 1)
            GTEST_SKIP() << "the second monitor is not right of the first (VL_DESKTOP_MONITORS=side)";
        if (desktopScale() == 1.0) app.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    }

    static QRect pixels(const QRect& points) { return {points.topLeft() * 2, points.size() * 2}; }

    // Opens the link's window at `points` (Qt's points on the first monitor).
    void open(const QRect& points) {
        const WebLinkSeed link{QStringLiteral("http://127.0.0.1:%1/Reaching").arg(pages.port()), kVirtualB,
                               QRect(points.topLeft() * desktopScale(), points.size() * desktopScale())};
        seedWebLinks(app.home(), {link});
        ASSERT_TRUE(app.start()) << app.output().toStdString();
        x = x11::XConnection::open();
        ASSERT_NE(x, nullptr);
        window = openLinkWindow(*x, kB, pixels(points));
        ASSERT_NE(window, 0u) << app.output().toStdString();
    }

    std::optional<QRect> frame() const { return shownFrame(*x, window); }

    QRect first, second;
    PageServer pages;
    RunningApp app;
    std::unique_ptr<x11::XConnection> x;
    xcb_window_t window = 0;
};

} // namespace

TEST_F(BrowserAppTwoMonitors, AWindowReachingOntoTheSecondTakesItsPressesThereAndHidesOnOnesOutside) {
    // 500×400 points at 400,100 on the first monitor: 1000×800 pixels at 800,200.
    const QRect pixels = BrowserAppTwoMonitors::pixels(QRect(400, 100, 500, 400));
    ASSERT_NO_FATAL_FAILURE(open(QRect(400, 100, 500, 400)));
    const QString& output = app.output();

    // By its bar, 300 pixels to the right (the pointer stays on the first monitor): its right
    // part now lies on the second.
    const QPoint bar(pixels.left() + 300, pixels.top() + 42);
    ASSERT_TRUE(drag(bar, {bar + QPoint(150, 0), bar + QPoint(300, 0)}));
    const QRect reaching = pixels.translated(300, 0);
    ASSERT_TRUE(spinUntil([&] { return frame() == reaching; }, 5000)) << output.toStdString();
    ASSERT_GT(reaching.right(), second.left());

    // Its grip, on the second monitor: the window stays and its corner follows the pointer (held
    // within the work area of the monitor under its top-left corner, as the grip holds it).
    const QPoint grip = reaching.bottomRight() - QPoint(29, 29);
    ASSERT_TRUE(second.contains(grip));
    ASSERT_TRUE(drag(grip, {grip - QPoint(30, 20), grip - QPoint(60, 40)}));
    const auto resized = [&] {
        const auto now = frame();
        return now && now->topLeft() == reaching.topLeft() && now->height() == reaching.height() - 40 &&
               now->right() <= first.right();
    };
    EXPECT_TRUE(spinUntil(resized, 5000)) << "a press on the window's grip on the second monitor "
                                          << (frame() ? "did not resize it" : "hid the window") << "\n"
                                          << output.toStdString();

    // A press outside it, on the second monitor, hides it.
    ASSERT_TRUE(pointerTo(second.center()));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(spinUntil([&] { return !frame(); }, 5000)) << output.toStdString();
    EXPECT_TRUE(app.stop()) << output.toStdString();
}

TEST_F(BrowserAppTwoMonitors, ItsGripAndBarFollowAPointerCrossingBetweenTheMonitorsPixelForPixel) {
    // 700×450 points at 250,60 on the first monitor: 1400×900 pixels at 500,120.
    const QRect opened = pixels(QRect(250, 60, 700, 450));
    ASSERT_NO_FATAL_FAILURE(open(QRect(250, 60, 700, 450)));
    const QString& output = app.output();
    const auto shown = [&] {
        const auto now = frame();
        return now ? QStringLiteral("%1,%2 %3×%4")
                         .arg(now->x())
                         .arg(now->y())
                         .arg(now->width())
                         .arg(now->height())
                   : QStringLiteral("hidden");
    };
    // Its bar 200 pixels to the right, the pointer on the first monitor: it reaches onto the second.
    const QPoint onBar(opened.left() + 300, opened.top() + 42);
    ASSERT_TRUE(drag(onBar, {onBar + QPoint(100, 0), onBar + QPoint(200, 0)}));
    const QRect start = opened.translated(200, 0);
    ASSERT_TRUE(spinUntil([&] { return frame() == start; }, 5000)) << shown().toStdString() << "\n"
                                                                   << output.toStdString();

    // Its grip, pressed on the second monitor and drawn back onto the first: 500 pixels
    // narrower and 40 lower.
    const QPoint grip = start.bottomRight() - QPoint(29, 29);
    ASSERT_TRUE(second.contains(grip));
    ASSERT_TRUE(first.contains(grip - QPoint(500, 40)));
    ASSERT_TRUE(drag(grip, {grip - QPoint(60, 10), grip - QPoint(200, 25), grip - QPoint(500, 40)}));
    const QRect resized(start.topLeft(), start.size() - QSize(500, 40));
    EXPECT_TRUE(spinUntil([&] { return frame() == resized; }, 5000))
        << "resized to " << shown().toStdString() << "\n"
        << output.toStdString();

    // By its bar, from the first monitor onto the second, held there, then on: the window
    // follows at each step.
    const QPoint bar(resized.left() + 300, resized.top() + 42);
    ASSERT_TRUE(second.contains(bar + QPoint(1020, 0)));
    ASSERT_TRUE(second.contains(resized.topLeft() + QPoint(1600, 0)));
    ASSERT_TRUE(pointerTo(bar) && xdotool({"mousedown", "1"}));
    // At last its top-left corner crosses too.
    for (const int travel : {400, 800, 1020, 1100, 1600}) {
        ASSERT_TRUE(pointerTo(bar + QPoint(travel, 0)));
        const QRect moved = resized.translated(travel, 0);
        EXPECT_TRUE(spinUntil([&] { return frame() == moved; }, 5000))
            << "with the pointer " << travel << " pixels on, at " << shown().toStdString() << " instead of "
            << moved.x() << "\n"
            << output.toStdString();
    }
    ASSERT_TRUE(xdotool({"mouseup", "1"}));
    EXPECT_TRUE(app.stop()) << output.toStdString();
}
