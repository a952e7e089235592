// Shaping a window of ours through the Shape extension, read back from the server.
#include "Platform/X11/X11WindowShape.h"
#include "Platform/X11/XConnection.h"
#include "support/Display.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRegion>
#include <QWidget>

#include <xcb/shape.h>

using namespace vl;
using namespace vl::x11;

namespace {

QRegion boundingShape(XConnection& x, xcb_window_t window) {
    XcbPtr<xcb_shape_get_rectangles_reply_t> reply(xcb_shape_get_rectangles_reply(
        x.get(), xcb_shape_get_rectangles(x.get(), window, XCB_SHAPE_SK_BOUNDING), nullptr));
    QRegion region;
    if (!reply) return region;
    const xcb_rectangle_t* rects = xcb_shape_get_rectangles_rectangles(reply.get());
    for (int i = 0; i < xcb_shape_get_rectangles_rectangles_length(reply.get()); ++i)
        region += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    return region;
}

} // namespace

TEST(X11WindowShape, ASetShapeThenAddedPiecesMakeTheWindowsShape) {
    VL_REQUIRE_DISPLAY();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "the toolkit is not on X";
    auto shape = X11WindowShape::open();
    ASSERT_NE(shape, nullptr) << "the test display has the Shape extension";
    auto x = XConnection::open();
    ASSERT_NE(x, nullptr);
    // A window of ours, made by the toolkit and shaped at once, before it was ever flushed.
    QWidget widget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
    widget.setGeometry(0, 0, 400, 300);
    const auto window = xcb_window_t(widget.winId());

    ASSERT_TRUE(shape->setShape(window, {QRect(10, 10, 4, 4)}));
    ASSERT_TRUE(shape->addToShape(window, {QRect(12, 12, 30, 3), QRect(40, 12, 3, 40)}));
    ASSERT_TRUE(shape->addToShape(window, {}));
    const QRegion expected = QRegion(10, 10, 4, 4) + QRegion(12, 12, 30, 3) + QRegion(40, 12, 3, 40);
    // Read on another connection: wait until the server has taken the toolkit's requests.
    EXPECT_TRUE(test::waitUntil([&] { return boundingShape(*x, window) == expected; }, 3000));

    // A new shape replaces the old one.
    ASSERT_TRUE(shape->setShape(window, {QRect(100, 100, 6, 6)}));
    EXPECT_TRUE(test::waitUntil([&] { return boundingShape(*x, window) == QRegion(100, 100, 6, 6); }, 3000));
}
