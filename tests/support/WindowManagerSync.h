#pragma once
// For desktop tests that run the app's windows in the test process: waits until the window
// manager has carried out every request the app made so far (a move, a resize, a map), so
// that where Qt says a window is, it is on the screen too. Without it a click aimed right
// after a sheet grew or moved can land where the sheet was a moment before.
#include "Platform/X11/XConnection.h"
#include "support/Wait.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

namespace vl::test {

// The window manager handles what reaches it in order: once it has answered a frame-extents
// request for a window of our own (it writes _NET_FRAME_EXTENTS on it), every configure request
// the app's connection sent before has been carried out, and Qt has heard of the result after
// its next round trip. False when no answer came within the time.
inline bool windowManagerCaughtUp(x11::XConnection& x, int timeoutMs = 5000) {
    QGuiApplication::sync(); // the app's requests are at the server, queued for the manager
    const xcb_window_t probe = xcb_generate_id(x.get());
    xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, probe, x.root(), -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request{};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = probe;
    request.type = x.atom("_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(x.get(), 0, x.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    x.flush();
    const xcb_atom_t extents = x.atom("_NET_FRAME_EXTENTS");
    const bool answered = waitUntil(
        [&] {
            x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                x.get(), xcb_get_property(x.get(), 0, probe, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
            return reply && xcb_get_property_value_length(reply.get()) == 16;
        },
        timeoutMs);
    xcb_destroy_window(x.get(), probe);
    x.flush();
    QGuiApplication::sync(); // what the manager told the app before its answer is delivered
    return answered;
}

} // namespace vl::test
