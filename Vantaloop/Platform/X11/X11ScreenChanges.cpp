/*
 * Keeps a map of the root's children up to date from X events and reports the areas that change.
 * The constructor selects events and fills the map; handle() then updates the entry an event
 * concerns and reports through tell() or directly. Watching content adds a Damage object to mapped
 * managed windows, made in watch() and dropped in unwatch(), and handle() must acknowledge a
 * damage report to get the next. Structure notifies count only when addressed to the root, because
 * the same connection can carry others for single frames.
 */
#include "Platform/X11/X11ScreenChanges.h"

#include "Platform/X11/XConnection.h"

#include <QTimer>

#include <vector>

namespace vl::x11 {

namespace {
// X gives the position of the border's outer corner and the size without the border, so only the
// size grows: 100 by 50 at (10, 20) with border 2 gives 104 by 54 at (10, 20).
QRect rectOf(int x, int y, int width, int height, int border) {
    return QRect(x, y, width + 2 * border, height + 2 * border);
}
} // namespace

X11ScreenChanges::X11ScreenChanges(XConnection& events, std::function<void(const ScreenChange&)> report)
    : events_(events), report_(std::move(report)) {
    currentDesktop_ = events_.atom("_NET_CURRENT_DESKTOP");
    // Selected before the children are read, so no change falls between the two.
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(events_.get(), events_.root(), XCB_CW_EVENT_MASK, &mask);
    readChildren();
}

void X11ScreenChanges::readChildren() {
    xcb_connection_t* c = events_.get();
    XcbPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, events_.root()), nullptr));
    if (!tree) return;
    const xcb_window_t* windows = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_geometry_cookie_t> geometries;
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    for (int i = 0; i < count; ++i) {
        geometries.push_back(xcb_get_geometry(c, windows[i]));
        attributes.push_back(xcb_get_window_attributes(c, windows[i]));
    }
    for (int i = 0; i < count; ++i) {
        XcbPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[std::size_t(i)], nullptr));
        XcbPtr<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, attributes[std::size_t(i)], nullptr));
        if (!g || !a) continue;
        Child& child = children_[windows[i]];
        child.rect = rectOf(g->x, g->y, g->width, g->height, g->border_width);
        child.mapped = a->map_state == XCB_MAP_STATE_VIEWABLE;
        child.overrideRedirect = a->override_redirect != 0;
    }
}

X11ScreenChanges::~X11ScreenChanges() {
    watchContent(false);
}

void X11ScreenChanges::tell(xcb_window_t window, const QRect& before, const QRect& after) {
    if (before.isEmpty() && after.isEmpty()) return;
    report_({window, before, after, false});
}

void X11ScreenChanges::forget(xcb_window_t window) {
    auto found = children_.find(window);
    if (found == children_.end()) return;
    Child child = found->second;
    children_.erase(found);
    unwatch(window, child, false);
    if (child.mapped) tell(window, child.rect, {});
}

bool X11ScreenChanges::watchContent(bool on) {
    xcb_connection_t* c = events_.get();
    // Asked on first use: damageEvent_ stays negative until the server has shown the extension and
    // answered the version query, and a failure leaves it so, to be tried again next time.
    if (on && damageEvent_ < 0) {
        // Owned by xcb's cache, so unlike the replies it must not be freed.
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_damage_id);
        if (!extension || !extension->present) return false;
        XcbPtr<xcb_damage_query_version_reply_t> version(xcb_damage_query_version_reply(
            c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
        if (!version) return false;
        damageEvent_ = extension->first_event + XCB_DAMAGE_NOTIFY;
    }
    if (on == watchingContent_) return true;
    // Set before the loop, since watch() does nothing while it is false.
    watchingContent_ = on;
    // Unmapped windows wait for their MapNotify when turning on; turning off visits them too, as
    // an unmapped window keeps its Damage object.
    for (auto& [window, child] : children_) {
        if (on && child.mapped)
            watch(window, child);
        else if (!on)
            unwatch(window, child, true);
    }
    events_.flush();
    // The round trips above may have read events off the socket: handle them now, or a first
    // damage report waiting in the queue would never be answered and none would follow.
    QTimer::singleShot(0, &events_, [connection = &events_] { connection->dispatchPending(); });
    return true;
}

void X11ScreenChanges::watch(xcb_window_t window, Child& child) {
    // A nonzero damage id means already watched, which is the case for a watched window mapped
    // again after an unmap.
    if (!watchingContent_ || child.overrideRedirect || child.damage != 0) return;
    xcb_connection_t* c = events_.get();
    XcbPtr<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    if (!attributes) return;
    // The window's own setting is remembered and only changed from NotUseful; a window that asked
    // for backing store itself is left as it is, here and in unwatch().
    child.backingStore = attributes->backing_store;
    // The server then keeps the window's pixels where others cover it, and draws into them.
    const std::uint32_t keep = XCB_BACKING_STORE_WHEN_MAPPED;
    if (child.backingStore == XCB_BACKING_STORE_NOT_USEFUL)
        xcb_change_window_attributes(c, window, XCB_CW_BACKING_STORE, &keep);
    child.damage = xcb_generate_id(c);
    // This level reports only when the damage goes from empty to non-empty, so handle() has to
    // empty it before another report can come.
    xcb_damage_create(c, child.damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    events_.flush(); // a window that maps later is watched at once, not at the next request
}

void X11ScreenChanges::unwatch(xcb_window_t window, Child& child, bool alive) {
    if (child.damage == 0) return;
    xcb_connection_t* c = events_.get();
    // A window that is gone took its Damage object with it.
    if (alive) {
        xcb_damage_destroy(c, child.damage);
        const std::uint32_t own = child.backingStore;
        if (own == XCB_BACKING_STORE_NOT_USEFUL)
            xcb_change_window_attributes(c, window, XCB_CW_BACKING_STORE, &own);
    }
    child.damage = 0;
}

void X11ScreenChanges::handle(const xcb_generic_event_t& event) {
    const xcb_window_t root = events_.root();
    // The extension's event number is assigned by the server, so it cannot be a case label below.
    // The 0x7f mask drops the bit that marks events sent by other clients.
    if (damageEvent_ >= 0 && (event.response_type & 0x7f) == damageEvent_) {
        const auto& e = reinterpret_cast<const xcb_damage_notify_event_t&>(event);
        // Emptied at once, so the next drawing is reported again: one report per burst of drawing.
        xcb_damage_subtract(events_.get(), e.damage, XCB_NONE, XCB_NONE);
        events_.flush();
        auto found = children_.find(e.drawable);
        // The report is answered above even when it is dropped here: for a window no longer
        // followed, a Damage object other than the recorded one, or a window not mapped.
        if (found == children_.end() || found->second.damage != e.damage || !found->second.mapped) return;
        ScreenChange change{e.drawable, found->second.rect, found->second.rect, false};
        change.content = true;
        report_(change);
        return;
    }
    switch (event.response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        // New windows start unmapped, so nothing is told until the MapNotify.
        if (e.parent == root) {
            Child& child = children_[e.window];
            child.rect = rectOf(e.x, e.y, e.width, e.height, e.border_width);
            child.overrideRedirect = e.override_redirect != 0;
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
        if (e.event == root) forget(e.window);
        break;
    }
    case XCB_MAP_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_map_notify_event_t&>(event);
        if (e.event != root) break;
        auto found = children_.find(e.window);
        if (found == children_.end()) break;
        found->second.mapped = true;
        found->second.overrideRedirect = e.override_redirect != 0;
        watch(e.window, found->second);
        tell(e.window, {}, found->second.rect);
        break;
    }
    case XCB_UNMAP_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_unmap_notify_event_t&>(event);
        if (e.event != root) break;
        auto found = children_.find(e.window);
        if (found == children_.end() || !found->second.mapped) break;
        found->second.mapped = false;
        tell(e.window, found->second.rect, {});
        break;
    }
    case XCB_CONFIGURE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (e.event != root) break; // a frame watch's own notify
        auto found = children_.find(e.window);
        if (found == children_.end()) break;
        // Kept for the report, which needs both places: a move from (0, 0) to (50, 0) uncovers one
        // area and covers another.
        const QRect before = found->second.rect;
        found->second.rect = rectOf(e.x, e.y, e.width, e.height, e.border_width);
        // A restack alone changes what shows inside the window's own rectangle.
        if (found->second.mapped) tell(e.window, before, found->second.rect);
        break;
    }
    case XCB_REPARENT_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_reparent_notify_event_t&>(event);
        if (e.event != root) break;
        if (e.parent == root) {
            xcb_connection_t* c = events_.get();
            // The event carries the new position but no size, so that is asked for. The server
            // unmaps a mapped window before reparenting it and maps it again afterwards, so the
            // entry starts as unmapped and the MapNotify that follows reports it.
            XcbPtr<xcb_get_geometry_reply_t> g(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, e.window), nullptr));
            if (g) {
                Child& child = children_[e.window];
                child.rect = rectOf(e.x, e.y, g->width, g->height, g->border_width);
                child.mapped = false;
                child.overrideRedirect = e.override_redirect != 0;
            }
            break;
        }
        // Taken into a frame: the frame's own events tell the rest.
        forget(e.window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        // Switching desktops is told without a window: id 0, empty rectangles and the last field
        // set. An atom of 0 matches nothing.
        if (e.window == root && e.atom == currentDesktop_ && currentDesktop_ != 0) report_({0, {}, {}, true});
        break;
    }
    default:
        break;
    }
}

} // namespace vl::x11
