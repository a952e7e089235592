/*
 * Puts a window over a screen area and turns the pointer events it receives into PadEvents for a
 * callback. Creation, moves, restacking and destruction all go out on the events connection, each
 * followed by a flush; the requests connection only looks up the window tree. Events come back
 * through a handler registered on the events connection, which filters them by window id.
 */
#include "Platform/X11/X11InputPad.h"

#include "Platform/X11/XConnection.h"

#include <algorithm>
#include <optional>

namespace vl::x11 {

namespace {

// Masking with 0x7f drops the bit that marks events sent by another client. Other events, and
// those of other windows on the shared connection, give nullopt.
std::optional<PadEvent> padEvent(const xcb_generic_event_t& event, xcb_window_t window) {
    switch (event.response_type & 0x7f) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
        // A release has the same layout as a press in xcb, so one cast serves both.
        const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
        if (e.event != window) return std::nullopt;
        const bool press = (event.response_type & 0x7f) == XCB_BUTTON_PRESS;
        return PadEvent{press ? PadEvent::Kind::press : PadEvent::Kind::release, QPointF(e.root_x, e.root_y),
                        e.detail};
    }
    case XCB_MOTION_NOTIFY: {
        const auto& e = reinterpret_cast<const xcb_motion_notify_event_t&>(event);
        if (e.event != window) return std::nullopt;
        return PadEvent{PadEvent::Kind::move, QPointF(e.root_x, e.root_y), 0};
    }
    default:
        return std::nullopt;
    }
}

} // namespace

X11InputPad::X11InputPad(std::shared_ptr<XConnection> events, std::shared_ptr<XConnection> requests,
                         const QRect& area, std::function<void(const PadEvent&)> handler)
    : events_(std::move(events)), requests_(std::move(requests)), area_(area) {
    xcb_connection_t* c = events_->get();
    window_ = xcb_generate_id(c);
    // The server reads the values in ascending order of their mask bits: override-redirect first,
    // then the event mask.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                           XCB_EVENT_MASK_BUTTON_MOTION};
    xcb_create_window(c, 0, window_, events_->root(), std::int16_t(area.x()), std::int16_t(area.y()),
                      std::uint16_t(std::max(1, area.width())), std::uint16_t(std::max(1, area.height())), 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window_);
    events_->flush();
    auto shared = std::make_shared<std::function<void(const PadEvent&)>>(std::move(handler));
    // The handler captures the window id and the shared callback rather than this.
    handlerId_ = events_->addEventHandler([window = window_, shared](const xcb_generic_event_t& event) {
        if (const auto pad = padEvent(event, window)) (*shared)(*pad);
    });
}

X11InputPad::~X11InputPad() {
    events_->removeEventHandler(handlerId_);
    xcb_destroy_window(events_->get(), window_);
    events_->flush();
}

void X11InputPad::setArea(const QRect& area) {
    // An empty area is ignored and the pad keeps its last one.
    if (area.isEmpty() || area == area_) return;
    area_ = area;
    const std::uint32_t values[] = {std::uint32_t(area.x()), std::uint32_t(area.y()),
                                    std::uint32_t(area.width()), std::uint32_t(area.height())};
    xcb_configure_window(events_->get(), window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    events_->flush();
}

bool X11InputPad::placeAbove(WindowNumber target) {
    const xcb_window_t frame = target == 0 ? 0 : requests_->topLevelOf(target);
    if (frame == 0 || frame == window_) return false;
    // Already directly above it: nothing is sent, so placing again after each change of the
    // stacking changes nothing more.
    xcb_connection_t* c = requests_->get();
    XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, requests_->root()), nullptr));
    if (tree) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        // The tree lists children from bottom to top: in {A, frame, pad} the entry after frame is
        // the pad, so nothing is sent.
        const auto at = std::find(children, children + count, frame);
        if (at != children + count && at + 1 != children + count && at[1] == window_) return true;
    }
    const std::uint32_t values[] = {frame, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(events_->get(), window_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    events_->flush();
    // True means the request was sent; the server's answer is not waited for.
    return true;
}

} // namespace vl::x11
