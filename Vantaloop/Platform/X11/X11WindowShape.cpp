/*
 * Cuts windows to a set of rectangles by sending X Shape requests. open() borrows the toolkit's
 * connection and fails unless it is an X11 one with the extension; both public calls then go
 * through shape(), which differs only in the operation. A true result means the request was sent,
 * not that the server has applied it.
 */
#include "Platform/X11/X11WindowShape.h"

#include <QGuiApplication>

#include <xcb/shape.h>

#include <limits>

namespace vl::x11 {

std::shared_ptr<X11WindowShape> X11WindowShape::open() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return nullptr;
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!extension || !extension->present) return nullptr;
    return std::shared_ptr<X11WindowShape>(new X11WindowShape(connection));
}

bool X11WindowShape::setShape(WindowNumber own, const std::vector<QRect>& rects) {
    return shape(XCB_SHAPE_SO_SET, own, rects);
}

bool X11WindowShape::addToShape(WindowNumber own, const std::vector<QRect>& rects) {
    return shape(XCB_SHAPE_SO_UNION, own, rects);
}

bool X11WindowShape::shape(std::uint8_t operation, WindowNumber own, const std::vector<QRect>& rects) {
    // Refuses window 0 and a connection that has already broken, where a request would go nowhere.
    if (own == 0 || xcb_connection_has_error(connection_)) return false;
    constexpr int limit = std::numeric_limits<std::int16_t>::max();
    std::vector<xcb_rectangle_t> list;
    list.reserve(rects.size());
    for (const QRect& r : rects) {
        // Empty rectangles and those wider or higher than 32767 are dropped, and the rest are
        // still sent.
        if (r.isEmpty() || r.width() > limit || r.height() > limit) continue;
        list.push_back(
            {std::int16_t(r.x()), std::int16_t(r.y()), std::uint16_t(r.width()), std::uint16_t(r.height())});
    }
    // Nothing to add changes nothing; an empty set hides the whole window, as asked.
    if (list.empty() && operation == XCB_SHAPE_SO_UNION) return true;
    // The bounding shape covers the whole window, borders included. Unsorted promises the server
    // nothing about the rectangles' order, so callers may pass them in any order.
    xcb_shape_rectangles(connection_, operation, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, own, 0, 0,
                         std::uint32_t(list.size()), list.data());
    xcb_flush(connection_);
    return true;
}

} // namespace vl::x11
