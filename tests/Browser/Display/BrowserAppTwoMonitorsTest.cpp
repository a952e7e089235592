// The real executable on a desktop of two monitors side by side at twice the scale (the desktop's,
// else QT_SCALE_FACTOR=2): a browser window dragged by its bar until it reaches onto the second
// monitor takes a press on its part there as its own (its grip, there, resizes it) and still
// hides on a press outside it on that monitor. Input comes from xdotool as its own program; frames
// are read from the X server.
#include "../TestProxies.h"
#include "BrowserAppSupport.h"
#include "support/Monitors.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vl;
using namespace vl::test;

namespace {

std::optional<QRect> shownFrame(x11::XConnection& x, xcb_window_t window) {
    for (const auto& w : appWindows(x, x.root()))
        if (w.id == window) return w.rect;
    return std::nullopt;
}

bool pointerTo(QPoint p) {
    return xdotool({"mousemove", "--sync", QString::number(p.x()), QString::number(p.y())});
}

// Pressed at `from`, moved through `through`, released at the last.
bool drag(QPoint from, const std::vector<QPoint>& through) {
    if (!pointerTo(from) || !xdotool({"mousedown", "1"})) return false;
    for (const QPoint& p : through)
        if (!pointerTo(p)) return false;
    return xdotool({"mouseup", "1"});
}

} // namespace

TEST(BrowserApp, TwoMonitorsAWindowReachingOntoTheSecondTakesItsPressesThereAndHidesOnOnesOutside) {
    VL_REQUIRE_TWO_MONITORS();
    const auto screens = monitors();
    const QRect first = screens[0].frame, second = screens[1].frame;
    if (second.left() != first.right() + 1)
        GTEST_SKIP() << "the second monitor is not right of the first (VL_DESKTOP_MONITORS=side)";
    PageServer pages;
    RunningApp app;
    const bool desktopScaled = desktopScale() != 1.0;
    if (!desktopScaled) app.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    // 500×400 points at 400,100 on the first monitor: 1000×800 pixels at 800,200.
    const QRect points(400, 100, 500, 400);
    const QRect pixels(points.topLeft() * 2, points.size() * 2);
    const WebLinkSeed link{QStringLiteral("http://127.0.0.1:%1/Reaching").arg(pages.port()), kVirtualB,
                           QRect(points.topLeft() * desktopScale(), points.size() * desktopScale())};
    seedWebLinks(app.home(), {link});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    const xcb_window_t window = openLinkWindow(*x, kB, pixels);
    ASSERT_NE(window, 0u) << output.toStdString();

    // By its bar, 300 pixels to the right (the pointer stays on the first monitor): its right
    // part now lies on the second.
    const QPoint bar(pixels.left() + 300, pixels.top() + 42);
    ASSERT_TRUE(drag(bar, {bar + QPoint(150, 0), bar + QPoint(300, 0)}));
    const QRect reaching = pixels.translated(300, 0);
    ASSERT_TRUE(spinUntil([&] { return shownFrame(*x, window) == reaching; }, 5000)) << output.toStdString();
    ASSERT_GT(reaching.right(), second.left());

    // Its grip, on the second monitor: the window stays and its corner follows the pointer (held
    // within the work area of the monitor under its top-left corner, as the grip holds it).
    const QPoint grip = reaching.bottomRight() - QPoint(29, 29);
    ASSERT_TRUE(second.contains(grip));
    ASSERT_TRUE(drag(grip, {grip - QPoint(30, 20), grip - QPoint(60, 40)}));
    const auto resized = [&] {
        const auto now = shownFrame(*x, window);
        return now && now->topLeft() == reaching.topLeft() && now->height() == reaching.height() - 40 &&
               now->right() <= first.right();
    };
    EXPECT_TRUE(spinUntil(resized, 5000))
        << "a press on the window's grip on the second monitor "
        << (shownFrame(*x, window) ? "did not resize it" : "hid the window") << "\n"
        << output.toStdString();

    // A press outside it, on the second monitor, hides it.
    ASSERT_TRUE(pointerTo(second.center()));
    ASSERT_TRUE(xdotool({"click", "1"}));
    EXPECT_TRUE(spinUntil([&] { return !shownFrame(*x, window); }, 5000)) << output.toStdString();
    EXPECT_TRUE(app.stop()) << output.toStdString();
}
