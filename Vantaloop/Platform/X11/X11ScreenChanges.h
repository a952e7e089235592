#pragma once

#include "Platform/OverlayStacking.h"

#include <xcb/xcb.h>

#include <map>

namespace vl::x11 {

class XConnection;

// Follows every child of the root window (frames of managed windows, menus, tooltips,
// notifications) through SubstructureNotify and the root's _NET_CURRENT_DESKTOP, and turns
// each visible change into a ScreenChange: where the window was and where it is now.
class X11ScreenChanges {
public:
    // Selects the events on `events` and reads the current children; the connection must
    // outlive this object and hand it every event through handle().
    X11ScreenChanges(XConnection& events, std::function<void(const ScreenChange&)> report);

    void handle(const xcb_generic_event_t& event);

private:
    struct Child {
        QRect rect; // border included, root coordinates
        bool mapped = false;
    };
    void readChildren();
    void tell(xcb_window_t window, const QRect& before, const QRect& after);
    // A top-level window that is gone, or taken into a frame: what it covered is told, if shown.
    void forget(xcb_window_t window);

    XConnection& events_;
    std::function<void(const ScreenChange&)> report_;
    xcb_atom_t currentDesktop_ = 0;
    std::map<xcb_window_t, Child> children_;
};

} // namespace vl::x11
