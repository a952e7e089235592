/*
 * Places overlay windows under other windows, reports moves and screen changes, and reads pixels
 * from the X server. Requests that wait for an answer go out on one connection, while events
 * arrive on another, whose handlers run the registered callbacks. Watches and observers live in
 * shared maps; the Observations returned hold them weakly and do nothing once this object is gone.
 * Pixel readers instead hold the request connection strongly, so they can run later. The first
 * observeScreenChanges() has to come before watchContent() for the latter to have any effect.
 */
#include "Platform/X11/X11OverlayStacking.h"

#include "Platform/X11/X11InputPad.h"
#include "Platform/X11/X11ScreenChanges.h"
#include "Platform/X11/XConnection.h"

#include <QRegion>

#include <algorithm>
#include <cstring>

namespace vl::x11 {

namespace {

// The pixels of a drawable's rectangle; empty when they cannot be read.
ScreenPixels readPixels(xcb_connection_t* c, xcb_drawable_t drawable, const QRect& area) {
    if (area.isEmpty()) return {};
    // GetImage fails for a rectangle that reaches outside the drawable, so such an area gives
    // empty pixels, not a cropped picture.
    auto cookie =
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, std::int16_t(area.x()), std::int16_t(area.y()),
                      std::uint16_t(area.width()), std::uint16_t(area.height()), ~0u);
    XcbPtr<xcb_get_image_reply_t> reply(xcb_get_image_reply(c, cookie, nullptr));
    if (!reply) return {};
    // 24- and 32-bit visuals come as 32 bits per pixel, 0x00RRGGBB in the host's byte order.
    if (reply->depth != 24 && reply->depth != 32) return {};
    const int length = xcb_get_image_data_length(reply.get());
    // Widened before multiplying, so the product is not computed in int; at four bytes a pixel,
    // 200 by 100 needs 80000 bytes.
    const qsizetype needed = qsizetype(area.width()) * area.height() * 4;
    if (length < needed) return {};
    ScreenPixels pixels{area.size(),
                        QByteArray(reinterpret_cast<const char*>(xcb_get_image_data(reply.get())), needed)};
    // The unused top byte becomes opaque alpha.
    auto* words = reinterpret_cast<std::uint32_t*>(pixels.data.data());
    for (qsizetype i = 0; i < needed / 4; ++i)
        words[i] |= 0xff000000u;
    return pixels;
}

} // namespace

std::shared_ptr<X11OverlayStacking> X11OverlayStacking::open(const QByteArray& displayName) {
    auto requests = XConnection::openForRequests(displayName);
    auto events = XConnection::open(displayName);
    if (!requests || !events) return nullptr;
    return std::shared_ptr<X11OverlayStacking>(
        new X11OverlayStacking(std::move(requests), std::move(events)));
}

X11OverlayStacking::X11OverlayStacking(std::unique_ptr<XConnection> requests,
                                       std::unique_ptr<XConnection> events)
    : requests_(std::move(requests)), events_(std::move(events)),
      watches_(std::make_shared<std::map<int, Watch>>()),
      screenObservers_(std::make_shared<std::map<int, std::function<void(const ScreenChange&)>>>()) {
    // Input pads share events_ and can keep it alive longer than this object, so the handler must
    // not own the map or assume it is there.
    std::weak_ptr<std::map<int, Watch>> weak = watches_;
    events_->addEventHandler([weak](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return;
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        if (configure.event != configure.window) return; // heard through the root's substructure
        auto watches = weak.lock();
        if (!watches) return;
        // Copies first: a handler may end its own watch.
        std::vector<std::function<void()>> due;
        for (const auto& [id, watch] : *watches)
            if (watch.frame == configure.window) due.push_back(watch.handler);
        for (const auto& handler : due)
            handler();
    });
}

X11OverlayStacking::~X11OverlayStacking() = default;

WindowNumber X11OverlayStacking::topLevelOf(WindowNumber window) {
    return requests_->topLevelOf(window);
}

std::unique_ptr<InputPad> X11OverlayStacking::createInputPad(const QRect& area,
                                                             std::function<void(const PadEvent&)> handler) {
    if (area.isEmpty() || !handler) return nullptr;
    return std::make_unique<X11InputPad>(events_, requests_, area, std::move(handler));
}

// The server's answer is awaited, so true means it accepted the restack and own is directly
// beneath the target's frame. Fails for a zero id or a target that is gone.
bool X11OverlayStacking::placeBelow(WindowNumber own, WindowNumber target) {
    if (own == 0 || target == 0) return false;
    const xcb_window_t frame = topLevelOf(target);
    if (frame == 0 || frame == own) return false;
    const std::uint32_t values[] = {frame, XCB_STACK_MODE_BELOW};
    xcb_connection_t* c = requests_->get();
    auto cookie = xcb_configure_window_checked(
        c, own, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return !error;
}

// Event masks are kept per client, so this must go out on the connection that listens. The mask
// replaces whatever that connection had selected on the window; it does not add to it.
void X11OverlayStacking::select(xcb_window_t frame, bool on) {
    const std::uint32_t mask = on ? XCB_EVENT_MASK_STRUCTURE_NOTIFY : 0;
    xcb_change_window_attributes(events_->get(), frame, XCB_CW_EVENT_MASK, &mask);
    events_->flush();
}

Observation X11OverlayStacking::observeFrame(WindowNumber target, std::function<void()> handler) {
    // Looked up once: the watch stays with this frame for its whole life, even if the target is
    // later put in another.
    const xcb_window_t frame = topLevelOf(target);
    if (frame == 0 || !handler) return {};
    const int id = nextWatch_++;
    (*watches_)[id] = {frame, std::move(handler)};
    select(frame, true);
    std::weak_ptr<std::map<int, Watch>> weak = watches_;
    // The lock also proves that `this` is still there, as watches_ has no other lasting owner. The
    // entry goes first so the scan sees only other watches: with two on one frame, ending the
    // first leaves events selected and ending the second stops them.
    return Observation([this, weak, id, frame] {
        auto watches = weak.lock();
        if (!watches) return;
        watches->erase(id);
        for (const auto& [other, watch] : *watches)
            if (watch.frame == frame) return;
        select(frame, false);
    });
}

Observation X11OverlayStacking::observeScreenChanges(std::function<void(const ScreenChange&)> handler) {
    if (!handler) return {};
    if (!screenChanges_) {
        std::weak_ptr<std::map<int, std::function<void(const ScreenChange&)>>> weak = screenObservers_;
        screenChanges_ = std::make_unique<X11ScreenChanges>(*events_, [weak](const ScreenChange& change) {
            auto observers = weak.lock();
            if (!observers) return;
            // Copies first: a handler may end its own observation.
            std::vector<std::function<void(const ScreenChange&)>> due;
            for (const auto& [id, observer] : *observers)
                due.push_back(observer);
            for (const auto& observer : due)
                observer(change);
        });
        events_->addEventHandler(
            [changes = screenChanges_.get()](const xcb_generic_event_t& event) { changes->handle(event); });
        events_->flush();
    }
    const int id = nextWatch_++;
    (*screenObservers_)[id] = std::move(handler);
    std::weak_ptr<std::map<int, std::function<void(const ScreenChange&)>>> weak = screenObservers_;
    return Observation([weak, id] {
        if (auto observers = weak.lock()) observers->erase(id);
    });
}

void X11OverlayStacking::watchContent(bool on) {
    if (screenChanges_) screenChanges_->watchContent(on);
}

// Finds the window among the root's children and subtracts the shown windows above it from its
// area. The window must be a top-level one; a client inside a frame is not found and gives empty
// content.
WindowContent X11OverlayStacking::windowContent(WindowNumber window,
                                                const std::vector<WindowNumber>& ignore) {
    xcb_connection_t* c = requests_->get();
    XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, requests_->root()), nullptr));
    if (!tree) return {};
    // Bottom to top: the windows after this one stand over it.
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    const auto at = std::find(children, children + count, xcb_window_t(window));
    if (at == children + count) return {};
    std::vector<xcb_get_geometry_cookie_t> geometries;
    std::vector<xcb_get_window_attributes_cookie_t> attributes;
    // All questions are sent before the first answer is read, so the stack costs about one round
    // trip, not two per window. Entry 0 is the window itself, and entry i belongs to at[i].
    for (const xcb_window_t* w = at; w != children + count; ++w) {
        geometries.push_back(xcb_get_geometry(c, *w));
        attributes.push_back(xcb_get_window_attributes(c, *w));
    }
    WindowContent content;
    QRegion visible;
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        XcbPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(c, geometries[i], nullptr));
        XcbPtr<xcb_get_window_attributes_reply_t> a(
            xcb_get_window_attributes_reply(c, attributes[i], nullptr));
        if (!g || !a) {
            if (i == 0) return {}; // gone meanwhile
            continue;
        }
        const QRect outer(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        if (i == 0) {
            if (a->map_state != XCB_MAP_STATE_VIEWABLE) return {};
            // The border is left out of the content, while windows above cover with their borders
            // included. A window at (10, 20) with a border of 2 has its content at (12, 22).
            content.rect = QRect(g->x + g->border_width, g->y + g->border_width, g->width, g->height);
            visible = QRegion(content.rect);
            continue;
        }
        const xcb_window_t above = at[i];
        if (a->map_state != XCB_MAP_STATE_VIEWABLE ||
            std::find(ignore.begin(), ignore.end(), WindowNumber(above)) != ignore.end())
            continue;
        // With content 400 by 300 at (0, 0), a window over it at (300, 0) of 200 by 300 leaves one
        // rectangle, 300 by 300.
        visible -= QRegion(outer);
    }
    for (const QRect& r : visible)
        content.visible.push_back(r);
    // Reads in the window's own coordinates, where (0, 0) lies inside the border, at the size
    // found above. Without backing store the server leaves the pixels of covered parts undefined,
    // so `visible` tells which can be used.
    content.read = [connection = requests_, drawable = xcb_window_t(window), size = content.rect.size()] {
        return readPixels(connection->get(), drawable, QRect(QPoint(0, 0), size));
    };
    return content;
}

ScreenPixels X11OverlayStacking::grabScreen(const QRect& area) {
    return readPixels(requests_->get(), requests_->root(), area);
}

std::function<ScreenPixels()> X11OverlayStacking::snapshotScreen(const QRect& area) {
    if (area.isEmpty()) return [] { return ScreenPixels{}; };
    xcb_connection_t* c = requests_->get();
    const xcb_window_t root = requests_->root();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    // CopyArea needs source and destination of equal depth, hence the root's. The check costs a
    // round trip but shows a refusal before anything is drawn into the pixmap.
    auto created = xcb_create_pixmap_checked(c, requests_->screen()->root_depth, pixmap, root,
                                             std::uint16_t(area.width()), std::uint16_t(area.height()));
    XcbPtr<xcb_generic_error_t> refused(xcb_request_check(c, created));
    if (refused) return OverlayStacking::snapshotScreen(area); // no room for a copy: read it now
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t mode = XCB_SUBWINDOW_MODE_INCLUDE_INFERIORS;
    xcb_create_gc(c, gc, pixmap, XCB_GC_SUBWINDOW_MODE, &mode);
    // Copied to the pixmap's corner: an area at (500, 300) lands at (0, 0), which is where the
    // reader starts.
    xcb_copy_area(c, root, pixmap, gc, std::int16_t(area.x()), std::int16_t(area.y()), 0, 0,
                  std::uint16_t(area.width()), std::uint16_t(area.height()));
    xcb_free_gc(c, gc);
    // Once this round trip is back the server has made the copy: what is mapped after it is not in it.
    XcbPtr<xcb_get_input_focus_reply_t> done(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // The pixmap is freed when the last copy of the reader goes, read or not.
    auto held = std::shared_ptr<const xcb_pixmap_t>(new xcb_pixmap_t(pixmap),
                                                    [connection = requests_](const xcb_pixmap_t* p) {
                                                        // The deleter holds the connection, so the free can
                                                        // still be sent after this object is gone; the flush
                                                        // keeps it from waiting in the output buffer.
                                                        xcb_free_pixmap(connection->get(), *p);
                                                        xcb_flush(connection->get());
                                                        delete p;
                                                    });
    return [connection = requests_, held, size = area.size()] {
        return readPixels(connection->get(), *held, QRect(QPoint(0, 0), size));
    };
}

} // namespace vl::x11
