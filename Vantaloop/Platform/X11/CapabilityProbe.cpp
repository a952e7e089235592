/*
 * Answers what the X server offers by querying it over one connection kept between calls. probe()
 * opens that connection when it is missing or broken; opening it also asks once for the extension
 * versions and the atom, which later calls reuse. The session type and the window manager are
 * looked up again on each probe that has a usable connection, since a window manager may start or
 * stop while the server runs. Without such a connection the answer is a default-constructed
 * Capabilities.
 */
#include "Platform/X11/CapabilityProbe.h"

#include "Platform/X11/XConnection.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

namespace vl::x11 {

namespace {

// Either variable is enough. An X connection can succeed inside a Wayland session too, through
// XWayland, so only the environment tells the two apart; an empty WAYLAND_DISPLAY counts as unset.
bool isWaylandSession() {
    const char* session = std::getenv("XDG_SESSION_TYPE");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (session && std::strcmp(session, "wayland") == 0) || (wayland && *wayland);
}

// The window named by a WINDOW property of `window`, or none.
xcb_window_t windowProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property) {
    XcbPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), nullptr));
    // A property that is not set still gets a reply, with format 0 and no bytes, so both checks
    // must come before the value is read as a window id.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

bool hasXInput22(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_input_id);
    // xcb puts the whole connection into an error state when a request of an absent extension is
    // sent, so presence is checked before the version is asked.
    if (!ext || !ext->present) return false;
    XcbPtr<xcb_input_xi_query_version_reply_t> reply(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    // Compared as a pair: 3.0 passes although its minor number is below 2, while 2.1 does not.
    return reply && (reply->major_version > 2 || (reply->major_version == 2 && reply->minor_version >= 2));
}

bool hasXTest(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_test_id);
    if (!ext || !ext->present) return false;
    XcbPtr<xcb_test_get_version_reply_t> reply(
        xcb_test_get_version_reply(c, xcb_test_get_version(c, 2, 2), nullptr));
    return static_cast<bool>(reply);
}

bool hasEwmhWindowManager(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check) {
    if (check == XCB_ATOM_NONE) return false;
    const xcb_window_t child = windowProperty(c, root, check);
    // A stale property outlives its window manager; the child must still name itself.
    return child != XCB_WINDOW_NONE && windowProperty(c, child, check) == child;
}

} // namespace

struct X11CapabilityProbe::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    bool xinput22 = false; // extensions do not come and go while the server runs
    bool xtest = false;
    xcb_atom_t wmCheck = XCB_ATOM_NONE; // atoms live as long as the server

    explicit Connection(const QByteArray& displayName) {
        const auto [connection, screen] = XConnection::connectBare(displayName);
        if (!connection) return;
        c = connection;
        root = screen->root;
        // Both queries are sent before the first answer is awaited, so the second check does not
        // cost a round trip of its own.
        xcb_prefetch_extension_data(c, &xcb_input_id);
        xcb_prefetch_extension_data(c, &xcb_test_id);
        xinput22 = hasXInput22(c);
        xtest = hasXTest(c);
        wmCheck = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    }
    ~Connection() {
        if (c) xcb_disconnect(c);
    }
    bool usable() const { return c && !xcb_connection_has_error(c) && root != XCB_WINDOW_NONE; }
};

X11CapabilityProbe::X11CapabilityProbe(QByteArray displayName) : displayName_(std::move(displayName)) {}

X11CapabilityProbe::~X11CapabilityProbe() = default;

Capabilities X11CapabilityProbe::probe() {
    // The new connection is built before the old one is destroyed and disconnected.
    if (!connection_ || !connection_->usable()) connection_ = std::make_unique<Connection>(displayName_);
    Capabilities result;
    if (!connection_->usable()) return result;
    result.x11Display = !isWaylandSession();
    result.xinput22 = connection_->xinput22;
    result.xtest = connection_->xtest;
    result.ewmhWindowManager = hasEwmhWindowManager(connection_->c, connection_->root, connection_->wmCheck);
    return result;
}

void installCapabilityProbe() {
    CapabilityProbe::setShared(std::make_shared<X11CapabilityProbe>());
}

} // namespace vl::x11
