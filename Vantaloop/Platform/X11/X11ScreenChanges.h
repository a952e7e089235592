#pragma once

#include "Platform/OverlayStacking.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <map>

namespace vl::x11 {

class XConnection;

// Follows every child of the root window (frames of managed windows, menus, tooltips,
// notifications) through SubstructureNotify and the root's _NET_CURRENT_DESKTOP, and turns
// each visible change into a ScreenChange: where the window was and where it is now. While
// content is watched, every managed top-level window (override-redirect ones, such as menus and
// our overlays, are left alone) gets backing store, so the server keeps what it draws where
// others cover it, and a Damage object, whose reports become content changes.
class X11ScreenChanges {
public:
    // Selects the events on `events` and reads the current children; the connection must
    // outlive this object and hand it every event through handle().
    X11ScreenChanges(XConnection& events, std::function<void(const ScreenChange&)> report);

    ~X11ScreenChanges();
    X11ScreenChanges(const X11ScreenChanges&) = delete;
    X11ScreenChanges& operator=(const X11ScreenChanges&) = delete;

    void handle(const xcb_generic_event_t& event);
    // False where the server has no Damage extension.
    bool watchContent(bool on);

private:
    struct Child {
        QRect rect; // border included, root coordinates
        bool mapped = false;
        bool overrideRedirect = false;
        xcb_damage_damage_t damage = 0; // while its content is watched
        std::uint8_t backingStore = 0;  // its own setting, given back afterwards
    };
    void watch(xcb_window_t window, Child& child);
    void unwatch(xcb_window_t window, Child& child, bool alive);
    void readChildren();
    void tell(xcb_window_t window, const QRect& before, const QRect& after);
    // A top-level window that is gone, or taken into a frame: what it covered is told, if shown.
    void forget(xcb_window_t window);

    XConnection& events_;
    std::function<void(const ScreenChange&)> report_;
    xcb_atom_t currentDesktop_ = 0;
    std::map<xcb_window_t, Child> children_;
    bool watchingContent_ = false;
    int damageEvent_ = -1; // the Damage extension's first event; -1 before it is asked
};

} // namespace vl::x11
