/*
 * Prepares one of the program's own windows to live inside another program's window, and asks the
 * server whether a window still exists. X keeps a separate event mask for each client, so the key
 * events have to be deselected on the toolkit's connection, the one that selected them. Both
 * methods wait for a reply from the server.
 */
#include "Platform/X11/X11EmbeddedWindow.h"

#include "Platform/X11/XConnection.h"

#include <QGuiApplication>

namespace vl::x11 {

std::shared_ptr<X11EmbeddedWindow> X11EmbeddedWindow::open() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) return nullptr;
    return std::shared_ptr<X11EmbeddedWindow>(new X11EmbeddedWindow(connection));
}

bool X11EmbeddedWindow::keepForEmbedder(WindowNumber own) {
    if (own == 0 || xcb_connection_has_error(connection_)) return false;
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, own), nullptr));
    // No reply means that the window is gone or the connection failed; nothing has been changed
    // then.
    if (!attributes) return false;
    // The rest of what the toolkit selects stays (pointer, exposure, structure).
    const uint32_t mask =
        attributes->your_event_mask & ~uint32_t(XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE);
    xcb_change_window_attributes(connection_, own, XCB_CW_EVENT_MASK, &mask);
    // A window manager leaves an override-redirect window alone when it is mapped or moved.
    const uint32_t overrideRedirect = 1;
    xcb_change_window_attributes(connection_, own, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    xcb_flush(connection_);
    return true;
}

bool X11EmbeddedWindow::exists(WindowNumber window) {
    if (window == 0 || xcb_connection_has_error(connection_)) return false;
    XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    return geometry != nullptr;
}

} // namespace vl::x11
