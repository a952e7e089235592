/*
 * Opens X connections in one of two modes, and the presence of notifier_ tells them apart from
 * then on. On a watched connection the socket notifier calls dispatchPending, which passes each
 * event to the registered handlers; one for requests has no notifier, and its queue is emptied by
 * dropQueuedEvents. The atom cache is guarded by a mutex, but the handler map has no lock, so
 * handlers must be added, removed and dispatched on one thread.
 */
#include "Platform/X11/XConnection.h"

#include <QSocketNotifier>

#include <cstring>
#include <vector>

namespace vl::x11 {

std::pair<xcb_connection_t*, xcb_screen_t*> XConnection::connectBare(const QByteArray& displayName) {
    int screenNumber = 0;
    xcb_connection_t* c =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    // A failed xcb_connect still returns an object, which has to be released with xcb_disconnect.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return {nullptr, nullptr};
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // For display ":0.1" screenNumber is 1, so the loop steps once, to the second screen.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.data) {
        xcb_disconnect(c);
        return {nullptr, nullptr};
    }
    return {c, it.data};
}

std::unique_ptr<XConnection> XConnection::open(const QByteArray& displayName) {
    const auto [c, screen] = connectBare(displayName);
    if (!c) return nullptr;
    return std::unique_ptr<XConnection>(new XConnection(c, screen, true));
}

std::unique_ptr<XConnection> XConnection::openForRequests(const QByteArray& displayName) {
    const auto [c, screen] = connectBare(displayName);
    if (!c) return nullptr;
    return std::unique_ptr<XConnection>(new XConnection(c, screen, false));
}

XConnection::XConnection(xcb_connection_t* connection, xcb_screen_t* screen, bool watched)
    : connection_(connection), screen_(screen) {
    if (!watched) return;
    notifier_ =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { dispatchPending(); });
}

XConnection::~XConnection() {
    // The notifier goes first, because xcb_disconnect closes the descriptor it watches.
    notifier_.reset();
    xcb_disconnect(connection_);
}

xcb_window_t XConnection::topLevelOf(xcb_window_t window) {
    dropQueuedEvents(); // a window gone meanwhile left an error
    // Climbs one parent per round trip. For a client directly inside a frame, the first pass moves
    // to the frame and the second finds the root as its parent and returns the frame. After 16
    // levels it gives up with 0.
    for (int depth = 0; depth < 16 && window != 0; ++depth) {
        XcbPtr<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
        if (!tree) return 0;
        if (tree->parent == root() || tree->parent == 0) return window;
        window = tree->parent;
    }
    return 0;
}

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name) {
    XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_atom_t XConnection::atom(const char* name) {
    {
        std::lock_guard lock(atomMutex_);
        auto found = atoms_.find(name);
        if (found != atoms_.end()) return found->second;
    }
    // The round trip runs unlocked, so two threads may ask for the same name at once; the server
    // gives both the same atom.
    const xcb_atom_t value = internAtom(connection_, name);
    std::lock_guard lock(atomMutex_);
    atoms_[name] = value;
    return value;
}

void XConnection::preloadAtoms(std::initializer_list<const char*> names) {
    // All requests are sent before the first reply is read; reading inside the first loop would
    // cost one wait per name.
    std::vector<std::pair<const char*, xcb_intern_atom_cookie_t>> cookies;
    for (const char* name : names)
        cookies.emplace_back(name, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name));
    for (auto& [name, cookie] : cookies) {
        XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection_, cookie, nullptr));
        std::lock_guard lock(atomMutex_);
        atoms_[name] = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
}

int XConnection::addEventHandler(EventHandler handler) {
    // Ids grow and are not reused, so the map's key order is the registration order.
    const int id = nextHandlerId_++;
    handlers_[id] = std::move(handler);
    return id;
}

void XConnection::removeEventHandler(int id) {
    handlers_.erase(id);
}

void XConnection::flush() {
    xcb_flush(connection_);
}

void XConnection::dropQueuedEvents() {
    if (notifier_) return; // a watched connection's events are its handlers'
    // The body is empty because the pointer in the condition frees each event. Only events xcb has
    // already read are taken, not the socket.
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_queued_event(connection_)}) {
    }
}

void XConnection::dispatchPending() {
    while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        // Copy the handler list: a handler may add or remove handlers.
        const auto handlers = handlers_;
        // A handler removed by an earlier one is skipped for this event; one added now first sees
        // the next event.
        for (const auto& [id, handler] : handlers)
            if (handlers_.count(id)) handler(*event);
    }
}

} // namespace vl::x11
