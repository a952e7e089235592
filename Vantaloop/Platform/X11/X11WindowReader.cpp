/*
 * Turns raw X properties, attributes and geometry into ClientWindow records. readRoot() gives the
 * window ids and the state of the desktop, read() takes such ids and returns one record for each
 * in the same order, and toWindowInfo() reshapes a record for the platform-neutral side. Requests
 * are sent unchecked, so a window that vanished shows up as a null reply here and leaves an error
 * in the connection's queue, which readRoot() empties at its next call. A property that is absent
 * or has an unexpected format leaves the record's default in place.
 */
#include "Platform/X11/X11WindowReader.h"

#include <xcb/res.h>

#include <cstring>

namespace vl::x11 {

namespace {

using PropertyCookie = xcb_get_property_cookie_t;

// The EWMH desktop number for a window shown on all desktops. ClientWindow::desktop starts with
// the same value, so a window that sets no desktop counts as being on the current one.
constexpr std::uint32_t Sticky = 0xFFFFFFFF;

struct TypeName {
    const char* atom;
    WindowType type;
};
// In the order EWMH lists them; a window's first known type wins.
constexpr TypeName typeNames[] = {
    {"_NET_WM_WINDOW_TYPE_DESKTOP", WindowType::Desktop},
    {"_NET_WM_WINDOW_TYPE_DOCK", WindowType::Dock},
    {"_NET_WM_WINDOW_TYPE_TOOLBAR", WindowType::Toolbar},
    {"_NET_WM_WINDOW_TYPE_MENU", WindowType::Menu},
    {"_NET_WM_WINDOW_TYPE_UTILITY", WindowType::Utility},
    {"_NET_WM_WINDOW_TYPE_SPLASH", WindowType::Splash},
    {"_NET_WM_WINDOW_TYPE_DIALOG", WindowType::Dialog},
    {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", WindowType::Menu},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", WindowType::Menu},
    {"_NET_WM_WINDOW_TYPE_COMBO", WindowType::Menu},
    {"_NET_WM_WINDOW_TYPE_TOOLTIP", WindowType::Tooltip},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", WindowType::Notification},
    {"_NET_WM_WINDOW_TYPE_DND", WindowType::DragAndDrop},
    {"_NET_WM_WINDOW_TYPE_NORMAL", WindowType::Normal},
};

// The format must match the size of T exactly; an unset property has format 0 and so gives an
// empty vector. The length is in bytes: 8 bytes of 32-bit values make 2 elements.
template <typename T> std::vector<T> values(const xcb_get_property_reply_t* reply) {
    if (!reply || reply->format != sizeof(T) * 8) return {};
    const auto* data = static_cast<const T*>(xcb_get_property_value(reply));
    return std::vector<T>(data, data + xcb_get_property_value_length(reply) / int(sizeof(T)));
}

// Blocks until the reply is there. The result is null when the request failed, and the null error
// pointer means no error is handed back, so callers test the reply alone.
XcbPtr<xcb_get_property_reply_t> replyOf(xcb_connection_t* c, PropertyCookie cookie) {
    return XcbPtr<xcb_get_property_reply_t>(xcb_get_property_reply(c, cookie, nullptr));
}

// Keeps an unset property (nullopt) apart from one set to an empty string, which read() relies on
// when it chooses between the two title properties.
std::optional<QString> text(const xcb_get_property_reply_t* reply, bool utf8) {
    if (!reply || reply->format != 8 || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    return utf8 ? QString::fromUtf8(data, length) : QString::fromLatin1(data, length);
}

} // namespace

X11WindowReader::X11WindowReader(XConnection& connection) : connection_(connection) {
    connection_.preloadAtoms({"_NET_CLIENT_LIST",
                              "_NET_CLIENT_LIST_STACKING",
                              "_NET_ACTIVE_WINDOW",
                              "_NET_CURRENT_DESKTOP",
                              "_NET_WM_NAME",
                              "UTF8_STRING",
                              "_NET_WM_PID",
                              "_NET_WM_WINDOW_TYPE",
                              "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_STATE_FULLSCREEN",
                              "_NET_WM_STATE_ABOVE",
                              "_NET_WM_STATE_MAXIMIZED_VERT",
                              "_NET_WM_STATE_MAXIMIZED_HORZ",
                              "_NET_WM_DESKTOP",
                              "_NET_FRAME_EXTENTS",
                              "_NET_WM_WINDOW_OPACITY",
                              "_GTK_APPLICATION_ID",
                              "WM_PROTOCOLS",
                              "WM_DELETE_WINDOW"});
    // Asks for the atoms of the whole type table up front as well, because typeOf() looks them up
    // inside a nested loop for each window.
    for (const auto& t : typeNames)
        connection_.atom(t.atom);
}

X11WindowReader::RootState X11WindowReader::readRoot() {
    connection_.dropQueuedEvents(); // errors of earlier reads (windows gone meanwhile)
    xcb_connection_t* c = connection_.get();
    const xcb_window_t root = connection_.root();
    // The four requests are sent before the first replyOf() below waits, so they share one round
    // trip. Lengths count 32-bit units, which leaves room for 65536 window ids in each list.
    const auto clients =
        xcb_get_property_unchecked(c, 0, root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW, 0, 65536);
    const auto stacking =
        xcb_get_property_unchecked(c, 0, root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 65536);
    const auto active =
        xcb_get_property_unchecked(c, 0, root, atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
    const auto desktop =
        xcb_get_property_unchecked(c, 0, root, atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL, 0, 1);
    RootState state;
    auto clientsReply = replyOf(c, clients);
    auto stackingReply = replyOf(c, stacking);
    auto activeReply = replyOf(c, active);
    auto desktopReply = replyOf(c, desktop);
    // An unset client list means that no EWMH window manager is keeping it, so the state is not
    // ok. A list that is set but empty is fine: there are simply no windows.
    state.ok = clientsReply && stackingReply && clientsReply->type != XCB_ATOM_NONE;
    state.clients = values<xcb_window_t>(clientsReply.get());
    state.stacking = values<xcb_window_t>(stackingReply.get());
    // The stacking list may be unset even when the client list is there. Mapping order then stands
    // in for it, so callers still see each client.
    if (state.stacking.empty()) state.stacking = state.clients;
    if (auto a = values<xcb_window_t>(activeReply.get()); !a.empty()) state.active = a[0];
    if (auto d = values<std::uint32_t>(desktopReply.get()); !d.empty()) state.currentDesktop = d[0];
    return state;
}

// Costs a round trip of its own, unlike readRoot(). A failed request gives 0 too, so callers can't
// tell it from a property that holds 0, such as the first desktop.
std::uint32_t X11WindowReader::readRootValue(const char* name, xcb_atom_t type) {
    xcb_connection_t* c = connection_.get();
    auto reply = replyOf(c, xcb_get_property_unchecked(c, 0, connection_.root(), atom(name), type, 0, 1));
    const auto value = values<std::uint32_t>(reply.get());
    return value.empty() ? 0 : value[0];
}

xcb_window_t X11WindowReader::readActiveWindow() {
    return readRootValue("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
}

std::uint32_t X11WindowReader::readCurrentDesktop() {
    return readRootValue("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL);
}

// The outer loop follows the window's own order of preference, not the table's: for an unknown
// atom followed by DIALOG and NORMAL the answer is Dialog. With no known atom, or none at all, the
// window counts as Normal.
WindowType X11WindowReader::typeOf(const xcb_atom_t* atoms, int count) const {
    for (int i = 0; i < count; ++i)
        for (const auto& t : typeNames)
            if (atoms[i] == connection_.atom(t.atom)) return t.type;
    return WindowType::Normal;
}

// Works in two passes: the first sends the requests for the windows and keeps their cookies, the
// second collects the replies. Both passes must agree on what Identity leaves out, since a cookie
// that was never filled must not be waited for, and a reply that is never taken stays held by the
// connection.
std::vector<ClientWindow> X11WindowReader::read(const std::vector<xcb_window_t>& windows, Detail detail) {
    xcb_connection_t* c = connection_.get();
    const xcb_window_t root = connection_.root();
    const bool full = detail == Detail::Full;
    const xcb_atom_t utf8 = atom("UTF8_STRING");

    struct Cookies {
        PropertyCookie pid, wmClass, gtkId, type;
        PropertyCookie netName, wmName, state, desktop, extents, opacity;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_window_attributes_cookie_t attributes;
    };
    std::vector<Cookies> cookies(windows.size());
    // The length limit is in 32-bit units, so 1024 allows 4096 bytes of title and 128 allows 512
    // bytes of class; the server cuts longer values off there.
    const auto property = [&](xcb_window_t w, xcb_atom_t a, xcb_atom_t type, std::uint32_t length) {
        return xcb_get_property_unchecked(c, 0, w, a, type, 0, length);
    };
    for (std::size_t i = 0; i < windows.size(); ++i) {
        const xcb_window_t w = windows[i];
        Cookies& k = cookies[i];
        k.pid = property(w, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 1);
        k.wmClass = property(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 128);
        k.gtkId = property(w, atom("_GTK_APPLICATION_ID"), utf8, 128);
        k.type = property(w, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32);
        k.attributes = xcb_get_window_attributes_unchecked(c, w);
        if (!full) continue;
        k.netName = property(w, atom("_NET_WM_NAME"), utf8, 1024);
        k.wmName = property(w, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 1024);
        k.state = property(w, atom("_NET_WM_STATE"), XCB_ATOM_ATOM, 32);
        k.desktop = property(w, atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL, 1);
        k.extents = property(w, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 4);
        k.opacity = property(w, atom("_NET_WM_WINDOW_OPACITY"), XCB_ATOM_CARDINAL, 1);
        k.geometry = xcb_get_geometry_unchecked(c, w);
        k.origin = xcb_translate_coordinates_unchecked(c, w, root, 0, 0);
    }

    std::vector<ClientWindow> result(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        Cookies& k = cookies[i];
        ClientWindow& client = result[i];
        client.window = windows[i];
        // A pid of 0 counts as unset, which leaves the window to fillMissingPids().
        if (auto pid = values<std::uint32_t>(replyOf(c, k.pid).get()); !pid.empty() && pid[0] != 0)
            client.pid = std::int32_t(pid[0]);
        if (auto reply = replyOf(c, k.wmClass); reply && reply->format == 8) {
            const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
            const int length = xcb_get_property_value_length(reply.get());
            // WM_CLASS holds two strings, each closed by a zero byte. For "xterm", 0, "XTerm", 0
            // the length is 12 and split is 5, so the class starts at byte 6 and may take up to 6
            // bytes. strnlen keeps the scan inside the value when a closing zero is absent, and a
            // value with one string leaves className empty.
            const int split = int(strnlen(data, std::size_t(length)));
            client.classInstance = QString::fromLocal8Bit(data, split);
            if (split + 1 < length) {
                const char* name = data + split + 1;
                client.className =
                    QString::fromLocal8Bit(name, int(strnlen(name, std::size_t(length - split - 1))));
            }
        }
        client.gtkApplicationId = text(replyOf(c, k.gtkId).get(), true).value_or(QString());
        const auto types = values<xcb_atom_t>(replyOf(c, k.type).get());
        client.type = typeOf(types.data(), int(types.size()));
        XcbPtr<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, k.attributes, nullptr));
        // The server answers this request for any live window, whatever properties it has, so a
        // null reply means the window is gone. Viewable asks for more than mapped: the ancestors
        // must be mapped too.
        client.exists = attributes != nullptr;
        client.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (!full) continue;

        client.title = text(replyOf(c, k.netName).get(), true);
        // The older WM_NAME is used only when _NET_WM_NAME is unset. Its reply is taken either
        // way, because the request has been sent and the reply would otherwise stay with the
        // connection.
        if (auto legacy = text(replyOf(c, k.wmName).get(), false); !client.title) client.title = legacy;
        for (const xcb_atom_t state : values<xcb_atom_t>(replyOf(c, k.state).get())) {
            if (state == atom("_NET_WM_STATE_HIDDEN")) client.hidden = true;
            if (state == atom("_NET_WM_STATE_FULLSCREEN")) client.fullScreen = true;
            if (state == atom("_NET_WM_STATE_ABOVE")) client.above = true;
            // One direction is enough to count as maximized, as holdFrame() in the window system
            // has to clear either before the window can be moved.
            if (state == atom("_NET_WM_STATE_MAXIMIZED_VERT") ||
                state == atom("_NET_WM_STATE_MAXIMIZED_HORZ"))
                client.maximized = true;
        }
        if (auto d = values<std::uint32_t>(replyOf(c, k.desktop).get()); !d.empty()) client.desktop = d[0];
        std::array<std::uint32_t, 4> extents{0, 0, 0, 0};
        // Only a full set of four values is used; anything else counts as no decorations.
        if (auto e = values<std::uint32_t>(replyOf(c, k.extents).get()); e.size() == 4)
            std::copy(e.begin(), e.end(), extents.begin());
        // Scales the 32-bit opacity to 0..1: 0xFFFFFFFF gives 1.0 and 0x7FFFFFFF about 0.5. Unset
        // leaves the window opaque.
        if (auto o = values<std::uint32_t>(replyOf(c, k.opacity).get()); !o.empty())
            client.alpha = double(o[0]) / double(0xFFFFFFFFu);
        XcbPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, k.geometry, nullptr));
        XcbPtr<xcb_translate_coordinates_reply_t> origin(
            xcb_translate_coordinates_reply(c, k.origin, nullptr));
        // The origin is the client area's corner in root coordinates, so the decorations are added
        // around it. With the corner at (102, 130), a size of 800x600 and extents of 2, 2, 30 and
        // 2, the frame is at (100, 100) and measures 804x632.
        if (geometry && origin) {
            const double left = extents[0], right = extents[1], top = extents[2], bottom = extents[3];
            client.frame = QRectF(origin->dst_x - left, origin->dst_y - top, geometry->width + left + right,
                                  geometry->height + top + bottom);
        } else {
            // The window answered the attributes request but was gone by the time of these two, so
            // it is reported as gone rather than with an empty frame.
            client.exists = false;
        }
    }
    // Has to come last: it goes by the pid and exists fields settled above.
    fillMissingPids(result);
    return result;
}

// Asks the server itself, through the X-Resource extension, which process owns each live window
// that names no pid. It costs one more round trip for the batch, and none when no pid is missing
// and the extension is already known. Without the extension the pids stay unset.
void X11WindowReader::fillMissingPids(std::vector<ClientWindow>& clients) {
    xcb_connection_t* c = connection_.get();
    const auto* extension = xcb_get_extension_data(c, &xcb_res_id);
    if (!extension || !extension->present) return;
    // Holds pointers into clients, so that vector must not grow or shrink until the replies are
    // in.
    std::vector<std::pair<ClientWindow*, xcb_res_query_client_ids_cookie_t>> pending;
    for (auto& client : clients) {
        if (client.pid || !client.exists) continue;
        // Asks for the owning client's pid only, so every value in the reply is a pid.
        const xcb_res_client_id_spec_t pidOfOwner{client.window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
        pending.emplace_back(&client, xcb_res_query_client_ids_unchecked(c, 1, &pidOfOwner));
    }
    for (auto& [client, cookie] : pending) {
        XcbPtr<xcb_res_query_client_ids_reply_t> reply(xcb_res_query_client_ids_reply(c, cookie, nullptr));
        if (!reply) continue;
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
             xcb_res_client_id_value_next(&it)) {
            // An entry without a value is passed over. The first one that has a value settles the
            // matter, and if it is 0 the pid stays unset.
            if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
            const std::uint32_t pid = *xcb_res_client_id_value_value(it.data);
            if (pid != 0) client->pid = std::int32_t(pid);
            break;
        }
    }
}

// A window that is gone, or sets no protocols, gives an empty list and so false.
bool X11WindowReader::supportsDelete(xcb_window_t window) {
    xcb_connection_t* c = connection_.get();
    auto reply =
        replyOf(c, xcb_get_property_unchecked(c, 0, window, atom("WM_PROTOCOLS"), XCB_ATOM_ATOM, 0, 32));
    for (const xcb_atom_t protocol : values<xcb_atom_t>(reply.get()))
        if (protocol == atom("WM_DELETE_WINDOW")) return true;
    return false;
}

std::array<std::uint32_t, 4> X11WindowReader::frameExtents(xcb_window_t window) {
    xcb_connection_t* c = connection_.get();
    auto reply = replyOf(
        c, xcb_get_property_unchecked(c, 0, window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 0, 4));
    std::array<std::uint32_t, 4> extents{0, 0, 0, 0};
    if (auto e = values<std::uint32_t>(reply.get()); e.size() == 4)
        std::copy(e.begin(), e.end(), extents.begin());
    return extents;
}

// Leaves clientOrder alone, since a single record doesn't know its place in the client list;
// windowList() fills it in.
WindowInfo toWindowInfo(const ClientWindow& client, std::uint32_t currentDesktop, const QString& ownerName) {
    WindowInfo info;
    info.number = client.window;
    info.pid = client.pid;
    info.ownerName = ownerName;
    info.name = client.title;
    info.alpha = client.alpha;
    info.type = client.type;
    info.layer = layerOf(client.type, client.above);
    info.bounds = client.frame;
    info.minimized = client.hidden;
    info.fullScreen = client.fullScreen;
    // Being mapped is not enough for onScreen, as a window manager may keep windows of other
    // desktops mapped. With desktop 1 current, a viewable window on desktop 0 is not on screen,
    // while a sticky one is.
    const bool onDesktop = client.desktop == Sticky || client.desktop == currentDesktop;
    info.onScreen = client.viewable && !client.hidden && onDesktop;
    info.onCurrentDesktop = onDesktop;
    return info;
}

} // namespace vl::x11
