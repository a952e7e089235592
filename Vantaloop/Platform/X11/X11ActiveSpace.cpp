/*
 * Reports desktop switches by selecting property changes on the root window and passing on those
 * of one atom.
 */
#include "Platform/X11/X11ActiveSpace.h"
#include "Platform/X11/XConnection.h"

#include <memory>

namespace vl::x11 {

// Watches _NET_CURRENT_DESKTOP on the root window over a connection of its own.
Observation observeActiveSpaceChanges(std::function<void()> handler) {
    std::shared_ptr<XConnection> connection = XConnection::open();
    if (!connection) return {};
    const xcb_atom_t currentDesktop = connection->atom("_NET_CURRENT_DESKTOP");
    const uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_change_window_attributes(connection->get(), connection->root(), XCB_CW_EVENT_MASK, mask);
    connection->addEventHandler([currentDesktop, cb = std::move(handler)](const xcb_generic_event_t& event) {
        // The top bit marks events sent by another client, so it is masked off before comparing.
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
        const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (notify.atom == currentDesktop) cb();
    });
    connection->flush();
    // The empty callable is there for its capture, which keeps the connection and its handler
    // alive after this function returns.
    return Observation([connection] {});
}

} // namespace vl::x11
