// The real executable on the test desktop: a browser window moves by its top bar and resizes by
// its grip as a person drags them, with xdotool as its own program, on the run's first window
// (shown while the page engine starts) and on a later one (the engine already up). Frames are
// read from the X server; the frame stored is the frame shown.
#include "../TestProxies.h"
#include "BrowserAppSupport.h"
#include "support/Xdotool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace vl;
using namespace vl::test;

namespace {

qreal scale() {
    return desktopScale();
}

// A window's frame in root pixels as the X server has it.
QRect frameOf(x11::XConnection& x, xcb_window_t window) {
    x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    x11::XcbPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr));
    if (!geometry || !origin) return {};
    return {origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

QRect workArea(x11::XConnection& x) {
    auto cookie = xcb_get_property(x.get(), 0, x.root(), x.atom("_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4);
    x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x.get(), cookie, nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QRect(int(v[0]), int(v[1]), int(v[2]), int(v[3]));
}

QString at(QPoint p) {
    return QString::number(p.x()) + " " + QString::number(p.y());
}
// A point on the grip's longest stroke (the grip is shaped to its strokes).
QPoint gripPoint(const QRect& frame) {
    return frame.topLeft() + QPoint(frame.width(), frame.height()) - QPoint(15, 15) * scale();
}

// Drags one shown window by its bar and its grip; every frame is checked against the pointer's
// travel. What the window shows at the end is returned.
QRect moveAndResize(x11::XConnection& x, xcb_window_t window, const QString& output) {
    const QRect start = frameOf(x, window);
    auto settlesAt = [&](const QRect& expected) {
        return test::spinUntil([&] { return frameOf(x, window) == expected; }, 5000);
    };
    const int barY = start.top() + qRound(21 * scale());

    // A click on the bar without motion moves nothing, and the pointer moving on afterwards takes
    // nothing with it: the drag after it starts from where the window stood.
    EXPECT_TRUE(pointerTo(QPoint(start.center().x(), barY)));
    EXPECT_TRUE(test::xdotool({"click", "1"}));
    EXPECT_TRUE(pointerTo(QPoint(start.center().x() + 140, barY + 90)));
    EXPECT_EQ(frameOf(x, window), start);

    // A drag from a point of the bar left of its title; it follows the pointer as it goes.
    const QPoint press(start.left() + start.width() * 3 / 10, barY);
    EXPECT_TRUE(pointerTo(press));
    EXPECT_TRUE(test::xdotool({"mousedown", "1"}));
    EXPECT_TRUE(pointerTo(press + QPoint(20, 10)));
    EXPECT_TRUE(pointerTo(press + QPoint(44, 28)));
    EXPECT_TRUE(settlesAt(start.translated(44, 28)))
        << "while held: " << qPrintable(at(frameOf(x, window).topLeft())) << "\n"
        << output.toStdString();
    EXPECT_TRUE(pointerTo(press + QPoint(60, 40)));
    EXPECT_TRUE(test::xdotool({"mouseup", "1"}));
    const QRect moved = start.translated(60, 40);
    EXPECT_TRUE(settlesAt(moved)) << qPrintable(at(frameOf(x, window).topLeft())) << "\n"
                                  << output.toStdString();

    // The grip: the bottom-right corner follows the pointer, the top-left stays.
    const QPoint grip = gripPoint(moved);
    EXPECT_TRUE(drag(grip, {grip + QPoint(30, 20), grip + QPoint(80, 60)}));
    const QRect grown(moved.topLeft(), moved.size() + QSize(80, 60));
    EXPECT_TRUE(settlesAt(grown)) << output.toStdString();

    // Never below the smallest browser window (400×300 points).
    const QPoint grownGrip = gripPoint(grown);
    EXPECT_TRUE(drag(grownGrip, {grownGrip - QPoint(300, 200), QPoint(2, 2)}));
    const QRect smallest(moved.topLeft(), QSize(400, 300) * scale());
    EXPECT_TRUE(settlesAt(smallest)) << output.toStdString();

    // Never past the work area: dragged to the screen's far corner (even pixels: whole points at
    // 2x), the corner stops at the work area's.
    const QRect work = workArea(x);
    const QPoint smallGrip = gripPoint(smallest);
    const QPoint corner(1918, 1078);
    EXPECT_TRUE(drag(smallGrip, {smallGrip + QPoint(200, 100), corner}));
    const QSize reached(
        std::min(smallest.width() + corner.x() - smallGrip.x(), work.right() + 1 - smallest.left()),
        std::min(smallest.height() + corner.y() - smallGrip.y(), work.bottom() + 1 - smallest.top()));
    EXPECT_LE(smallest.left() + reached.width(), work.right() + 1);
    const QRect largest(smallest.topLeft(), reached);
    EXPECT_TRUE(settlesAt(largest)) << qPrintable(at(
                                           QPoint(frameOf(x, window).width(), frameOf(x, window).height())))
                                    << " work " << qPrintable(at(work.bottomRight())) << "\n"
                                    << output.toStdString();
    return frameOf(x, window);
}

} // namespace

TEST(BrowserApp, AWindowMovesByItsBarAndResizesByItsGripAsThePointerGoesFirstAndLaterWindow) {
    VL_REQUIRE_DISPLAY();
    PageServer pages;
    const WebLinkSeed first{QStringLiteral("http://127.0.0.1:%1/First").arg(pages.port()), kVirtualB,
                            QRect(200, 120, 1000, 700)};
    const WebLinkSeed later{QStringLiteral("http://127.0.0.1:%1/Later").arg(pages.port()), kVirtualE,
                            QRect(300, 160, 1000, 700)};
    RunningApp app;
    seedWebLinks(app.home(), {first, later});
    ASSERT_TRUE(app.start()) << app.output().toStdString();
    const QString& output = app.output();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);

    const xcb_window_t firstWindow = openLinkWindow(*x, kB, first.frame);
    ASSERT_NE(firstWindow, 0u) << output.toStdString();
    const QRect firstShown = moveAndResize(*x, firstWindow, output);
    ASSERT_TRUE(hideLinkWindow(*x, kB, firstWindow)) << output.toStdString();

    // The engine is up (the first window is kept): this window's page comes at once.
    const xcb_window_t laterWindow = openLinkWindow(*x, kE, later.frame);
    ASSERT_NE(laterWindow, 0u) << output.toStdString();
    const QRect laterShown = moveAndResize(*x, laterWindow, output);
    ASSERT_TRUE(hideLinkWindow(*x, kE, laterWindow)) << output.toStdString();

    ASSERT_TRUE(app.stop()) << output.toStdString();
    EXPECT_EQ(storedWindowState(app.home(), first.url), storedBrowserFrame(firstShown));
    EXPECT_EQ(storedWindowState(app.home(), later.url), storedBrowserFrame(laterShown));
}
