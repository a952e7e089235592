#include "Platform/X11/X11ScreenChanges.h"

#include "Platform/X11/XConnection.h"

#include <vector>

namespace vl::x11 {

namespace {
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
        children_[windows[i]] = {rectOf(g->x, g->y, g->width, g->height, g->border_width),
                                 a->map_state == XCB_MAP_STATE_VIEWABLE};
    }
}

void X11ScreenChanges::tell(xcb_window_t window, const QRect& before, const QRect& after) {
    if (before.isEmpty() && after.isEmpty()) return;
    report_({window, before, after, false});
}

void X11ScreenChanges::forget(xcb_window_t window) {
    auto found = children_.find(window);
    if (found == children_.end()) return;
    const Child child = found->second;
    children_.erase(found);
    if (child.mapped) tell(window, child.rect, {});
}

void X11ScreenChanges::handle(const xcb_generic_event_t& event) {
    const xcb_window_t root = events_.root();
    switch (event.response_type & 0x7f) {
    case XCB_CREATE_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_create_notify_event_t&>(event);
        if (e.parent == root)
            children_[e.window] = {rectOf(e.x, e.y, e.width, e.height, e.border_width), false};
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
            XcbPtr<xcb_get_geometry_reply_t> g(
                xcb_get_geometry_reply(c, xcb_get_geometry(c, e.window), nullptr));
            if (g) children_[e.window] = {rectOf(e.x, e.y, g->width, g->height, g->border_width), false};
            break;
        }
        // Taken into a frame: the frame's own events tell the rest.
        forget(e.window);
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (e.window == root && e.atom == currentDesktop_ && currentDesktop_ != 0) report_({0, {}, {}, true});
        break;
    }
    default:
        break;
    }
}

} // namespace vl::x11
