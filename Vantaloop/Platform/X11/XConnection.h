#pragma once

#include <QByteArray>
#include <QObject>

#include <xcb/xcb.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

class QSocketNotifier;

namespace vl::x11 {

struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
// Owns a reply or event that xcb allocated with malloc.
template <typename T> using XcbPtr = std::unique_ptr<T, XcbFree>;

// The atom of `name`, made when missing (so a program that starts later still finds it); none when
// the server does not answer. One round trip: XConnection::atom keeps what it learnt.
xcb_atom_t internAtom(xcb_connection_t* connection, const char* name);

// One xcb connection of our own (not Qt's), read from the Qt event loop.
// Observing input and grabbing it need separate connections, so each user opens its own.
class XConnection final : public QObject {
    Q_OBJECT
public:
    using EventHandler = std::function<void(const xcb_generic_event_t& event)>;

    // nullptr when no X display can be opened (DISPLAY unset, Wayland-only session).
    static std::unique_ptr<XConnection> open(const QByteArray& displayName = {});
    // A connection for requests alone, whose replies the threads that wait for them read: the
    // event loop does not watch it, as it would wake for every reply another thread waits for.
    // Nothing selects events on it; the errors that arrive as events are let go by
    // dropQueuedEvents.
    static std::unique_ptr<XConnection> openForRequests(const QByteArray& displayName = {});
    // A bare connection and its default screen, for a user that reads it itself (another
    // thread); {nullptr, nullptr} when no X display can be opened. The caller disconnects it.
    static std::pair<xcb_connection_t*, xcb_screen_t*> connectBare(const QByteArray& displayName = {});
    ~XConnection() override;

    xcb_connection_t* get() const { return connection_; }
    xcb_screen_t* screen() const { return screen_; }
    xcb_window_t root() const { return screen_->root; }

    // The child of the root that holds the window (its frame when the window manager framed it,
    // the window itself when not); 0 when it is gone.
    xcb_window_t topLevelOf(xcb_window_t window);

    // Interned once per connection; 0 when the server refuses.
    xcb_atom_t atom(const char* name);
    // Interns many atoms with one round trip.
    void preloadAtoms(std::initializer_list<const char*> names);

    // Handlers run for every event read from this connection, in registration order.
    int addEventHandler(EventHandler handler);
    void removeEventHandler(int id);

    void flush();
    // Frees what a connection for requests has queued as events (errors of requests whose
    // replies were read without asking for them); nothing on a watched connection. Any thread.
    void dropQueuedEvents();
    // Reads and dispatches whatever has arrived (also called by the socket notifier).
    void dispatchPending();

private:
    XConnection(xcb_connection_t* connection, xcb_screen_t* screen, bool watched);

    xcb_connection_t* connection_;
    xcb_screen_t* screen_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::mutex atomMutex_;
    std::unordered_map<std::string, xcb_atom_t> atoms_;
    int nextHandlerId_ = 1;
    std::map<int, EventHandler> handlers_;
};

} // namespace vl::x11
