/*
 * Lets a drag reach a window of the dragging program that sits inside one of ours. It watches the
 * drag position messages that arrive through Qt's event filter and looks down the window tree
 * under the pointer. When it meets a window of the drag's source, it saves and removes the
 * XdndAware property of our windows around it, so that the source no longer takes them for the
 * drop target. A timer puts the properties back once the pointer has left, and so does the
 * destructor. The application object must exist before this one is built.
 */
#include "Platform/X11/X11ClientDrags.h"

#include "Platform/X11/XConnection.h"

#include <QCoreApplication>

namespace vl::x11 {

namespace {
// Deeper than any window tree a top-level of ours holds: a loop in what the server says ends.
constexpr int kMaxDepth = 32;
} // namespace

// The server gives each client a base, and the client numbers its resources within the mask bits.
// Clearing those bits from a window id therefore tells whose it is: with mask 0x1fffff, window
// 0x2400007 belongs to base 0x2400000.
X11ClientDrags::X11ClientDrags(xcb_connection_t* connection)
    : connection_(connection), root_(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root),
      idMask_(xcb_get_setup(connection)->resource_id_mask),
      idBase_(xcb_get_setup(connection)->resource_id_base & ~xcb_get_setup(connection)->resource_id_mask) {
    aware_ = internAtom(connection_, "XdndAware");
    position_ = internAtom(connection_, "XdndPosition");
    QCoreApplication::instance()->installNativeEventFilter(this);
    pointerWatch_.setInterval(30);
    QObject::connect(&pointerWatch_, &QTimer::timeout, [this] {
        // pointerIn() also answers false when the window is gone or cannot be read, so the
        // properties do not stay removed on that account.
        if (!pointerIn(around_)) restore();
    });
}

X11ClientDrags::~X11ClientDrags() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    restore();
}

bool X11ClientDrags::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || position_ == XCB_ATOM_NONE) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
    const auto* client = static_cast<const xcb_client_message_event_t*>(message);
    if (client->type != position_ || client->format != 32) return false;
    // Word 0 names the source window and word 2 packs the root position, x in the high half:
    // 0x012c00c8 is x 300, y 200.
    const std::uint32_t point = client->data.data32[2];
    dragMoved(client->window, client->data.data32[0], std::int16_t(point >> 16),
              std::int16_t(point & 0xffff));
    // The toolkit answers the source as ever; the source's next move finds the client.
    return false;
}

void X11ClientDrags::dragMoved(xcb_window_t target, xcb_window_t source, std::int16_t rootX,
                               std::int16_t rootY) {
    // Our own drags (a widget of ours dragged) and messages to windows not ours are ours to leave.
    if (!ours(target) || ours(source) || source == XCB_NONE || xcb_connection_has_error(connection_)) return;
    const std::uint32_t sourceBase = source & ~idMask_;
    // Down from the window the message went to, through the windows under the pointer.
    xcb_window_t window = target;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        // Translating the root position into a window also names its child at that point, so each
        // round goes one level down.
        const XcbPtr<xcb_translate_coordinates_reply_t> under(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, root_, window, rootX, rootY), nullptr));
        if (!under || !under->same_screen || under->child == XCB_NONE) return;
        const xcb_window_t child = under->child;
        if ((child & ~idMask_) == sourceBase) {
            // The drag's own program's window, inside ours: ours around it let the drag through.
            takeFrom(window);
            return;
        }
        // A window of some third program is under the pointer, so nothing is changed.
        if (!ours(child)) return;
        window = child;
    }
}

// Climbs from the window directly around the client's up to the root, because the source may stop
// at any aware window on the way. Windows that are not ours, such as a window manager's frame, are
// passed over untouched.
void X11ClientDrags::takeFrom(xcb_window_t window) {
    around_ = window;
    pointerWatch_.start();
    for (int depth = 0; depth < kMaxDepth && window != XCB_NONE && window != root_; ++depth) {
        if (ours(window)) {
            const XcbPtr<xcb_get_property_reply_t> property(xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 0, window, aware_, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr));
            // A window stripped by an earlier call has no property left, so it is not recorded
            // twice and its first saved value stands.
            if (property && property->type != XCB_NONE) {
                const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(property.get()));
                // The bytes are copied because the reply that holds them is freed at the end of
                // this round.
                taken_.push_back({window, property->type, property->format,
                                  std::vector<std::uint8_t>(
                                      bytes, bytes + xcb_get_property_value_length(property.get()))});
                xcb_delete_property(connection_, window, aware_);
            }
        }
        const XcbPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        if (!tree) break;
        window = tree->parent;
    }
    xcb_flush(connection_);
}

bool X11ClientDrags::pointerIn(xcb_window_t window) const {
    if (window == XCB_NONE || xcb_connection_has_error(connection_)) return false;
    const XcbPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(connection_, xcb_query_pointer(connection_, window), nullptr));
    const XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
    if (!pointer || !geometry || !pointer->same_screen) return false;
    // The position is relative to the window and the far edges lie outside: a width of 200 covers
    // 0 to 199.
    return pointer->win_x >= 0 && pointer->win_y >= 0 && pointer->win_x < geometry->width &&
           pointer->win_y < geometry->height;
}

void X11ClientDrags::restore() {
    pointerWatch_.stop();
    around_ = XCB_NONE;
    // Over a broken connection nothing can be written back, so the saved values are simply
    // dropped.
    if (taken_.empty() || xcb_connection_has_error(connection_)) {
        taken_.clear();
        return;
    }
    for (const Taken& taken : taken_) {
        // The server counts in units of the format, not bytes: 4 bytes at format 32 are 1 unit. A
        // format of 0 must not reach the division.
        const std::uint32_t units = taken.format ? std::uint32_t(taken.value.size() * 8 / taken.format) : 0;
        // A window gone meanwhile refuses: that answer is ours to drop, not the toolkit's.
        xcb_discard_reply(connection_, xcb_change_property_checked(connection_, XCB_PROP_MODE_REPLACE,
                                                                   taken.window, aware_, taken.type,
                                                                   taken.format, units, taken.value.data())
                                           .sequence);
    }
    taken_.clear();
    xcb_flush(connection_);
}

} // namespace vl::x11
