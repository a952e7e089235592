/*
 * Finds out whether a compositing manager runs by asking who owns its selection.
 */
#include "Platform/X11/Compositor.h"

#include "Platform/X11/XConnection.h"

#include <memory>

namespace vl::x11 {

bool compositorRunning(XConnection& connection) {
    const xcb_atom_t selection = connection.atom("_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) return false;
    xcb_connection_t* c = connection.get();
    XcbPtr<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return reply && reply->owner != XCB_WINDOW_NONE;
}

std::function<bool()> makeCompositorProbe() {
    std::shared_ptr<XConnection> connection = XConnection::open();
    // The copies of the callable share the connection and keep it open. After a failed open it
    // stays null, and the probe keeps answering false.
    return [connection] { return connection && compositorRunning(*connection); };
}

} // namespace vl::x11
