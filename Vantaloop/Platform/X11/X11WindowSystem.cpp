/*
 * Implements the window system on two X connections: requests_ for questions and actions, events_
 * for change notifications. Lists come from the reader, and each list or identity read also renews
 * the table of applications under appsMutex_, from which owner names are taken. Once someone
 * observes listed windows, windowList() also selects events on the windows it returns and
 * remembers their order, so that later root changes can be compared with it. Actions are mostly
 * messages to the window manager, so their true result means asked, not done.
 */
#include "Platform/X11/X11WindowSystem.h"

#include "Platform/X11/NetWmIcon.h"
#include "Platform/X11/X11Screens.h"
#include "Platform/X11/X11WindowReader.h"
#include "Platform/X11/XConnection.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <unordered_map>

namespace vl::x11 {

namespace {

constexpr std::uint32_t SourcePager = 2; // requests on the user's behalf
// The ICCCM state number a client sends in WM_CHANGE_STATE to be minimized.
constexpr std::uint32_t IconicState = 3;
constexpr std::uint32_t StateRemove = 0;
constexpr std::uint32_t StateAdd = 1;
// How long the application table is served before refreshAppsIfStale() reads the windows again.
constexpr auto appsLifetime = std::chrono::milliseconds(250);

// Empty when the process has ended or its link can't be read, so callers must cope with an empty
// path.
QString executableOf(std::int32_t pid) {
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

} // namespace

// Both connections are needed; if one fails, the other is released on return.
std::shared_ptr<X11WindowSystem> X11WindowSystem::open(const QByteArray& displayName) {
    auto requests = XConnection::openForRequests(displayName);
    auto events = XConnection::open(displayName);
    if (!requests || !events) return nullptr;
    return std::shared_ptr<X11WindowSystem>(new X11WindowSystem(std::move(requests), std::move(events)));
}

// The reader keeps a reference to *requests_, so that connection has to exist before the reader
// and outlive it.
X11WindowSystem::X11WindowSystem(std::unique_ptr<XConnection> requests, std::unique_ptr<XConnection> events)
    : requests_(std::move(requests)), events_(std::move(events)),
      reader_(std::make_unique<X11WindowReader>(*requests_)), screens_(std::make_unique<X11Screens>()) {
    const std::set<xcb_atom_t> watched = {
        events_->atom("_NET_ACTIVE_WINDOW"), events_->atom("_NET_CLIENT_LIST"),
        events_->atom("_NET_CLIENT_LIST_STACKING"), events_->atom("_NET_CURRENT_DESKTOP")};
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // An event mask belongs to the connection that sets it, so this doesn't disturb what the
    // window manager selected on the root.
    xcb_change_window_attributes(events_->get(), events_->root(), XCB_CW_EVENT_MASK, &mask);
    events_->flush();
    const xcb_window_t root = events_->root();
    events_->addEventHandler(
        [notify = observers_.notifier(), watched, root](const xcb_generic_event_t& event) {
            // The top bit only marks events sent by another client with SendEvent; masking it off
            // leaves the event's type.
            if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
            const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (property.window == root && watched.count(property.atom)) notify();
        });
    // A root change does not notify the list observers directly: checkOthersOrder() first finds
    // out whether it touched anything but our own windows. Until someone observes listed windows
    // this handler does nothing, which saves those reads.
    events_->addEventHandler([this, watched, root](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) != XCB_PROPERTY_NOTIFY || !watchListed_) return;
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        if (property.window == root && watched.count(property.atom)) checkOthersOrder();
    });
    // The properties a window list is read from (X11WindowReader) and the icon: others, such as
    // the user time a client sets on every keystroke, change nothing a list holds.
    std::set<xcb_atom_t> listed = {XCB_ATOM_WM_NAME, XCB_ATOM_WM_CLASS};
    for (const char* name :
         {"_NET_WM_NAME", "_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_WM_PID", "_NET_WM_WINDOW_TYPE",
          "_NET_WM_WINDOW_OPACITY", "_NET_FRAME_EXTENTS", "_GTK_APPLICATION_ID", "_NET_WM_ICON", "WM_STATE"})
        listed.insert(events_->atom(name));
    // Here the events come from the windows that watchListed() selected. In the structure events,
    // the event field names the window the notification was selected on, so comparing it with the
    // root leaves out those that came by way of the root.
    events_->addEventHandler(
        [notify = listedObservers_.notifier(), listed, root](const xcb_generic_event_t& event) {
            switch (event.response_type & 0x7f) {
            case XCB_PROPERTY_NOTIFY: {
                const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (property.window != root && listed.count(property.atom)) notify();
                break;
            }
            case XCB_CONFIGURE_NOTIFY:
                if (reinterpret_cast<const xcb_configure_notify_event_t&>(event).event != root) notify();
                break;
            case XCB_MAP_NOTIFY:
                if (reinterpret_cast<const xcb_map_notify_event_t&>(event).event != root) notify();
                break;
            case XCB_UNMAP_NOTIFY:
                if (reinterpret_cast<const xcb_unmap_notify_event_t&>(event).event != root) notify();
                break;
            case XCB_DESTROY_NOTIFY:
                if (reinterpret_cast<const xcb_destroy_notify_event_t&>(event).event != root) notify();
                break;
            default:
                break;
            }
        });
}

// The key table was made on requests_'s connection, and this body runs before the members are
// destroyed, so the connection is still there.
X11WindowSystem::~X11WindowSystem() {
    if (keySymbols_) xcb_key_symbols_free(keySymbols_);
}

// Clears the table because learnApps() carries known applications over: names from the old
// resolver would otherwise stay as long as their processes do. Resetting the time makes the table
// count as stale, so the next refresh reads at once.
void X11WindowSystem::setAppResolver(AppResolver resolver) {
    std::lock_guard lock(appsMutex_);
    resolver_ = std::move(resolver);
    apps_.clear();
    appOrder_.clear();
    windowPids_.clear();
    appsRefreshed_ = {};
}

// ---- reads ----

std::optional<std::vector<WindowInfo>> X11WindowSystem::windowList(ListScope scope) {
    // Reads the root first, since the stacking order decides both what to ask for and the order of
    // the result. nullopt means the lists could not be read, which differs from an empty desktop.
    const auto root = reader_->readRoot();
    if (!root.ok) return std::nullopt;
    // Taken once, so that the counter is raised and lowered as a pair even if an observer is added
    // during the read.
    const bool watching = watchListed_;
    if (watching) {
        // While the counter is up, checkOthersOrder() reports each root change without comparing.
        // The windows are watched before their details are read, so a change that comes during the
        // read still raises an event and is not lost.
        ++readsUnderWay_;
        auto order = othersOrder(root.stacking, root.currentDesktop);
        // The first element is the desktop number, not a window, so it is skipped.
        watchListed({order.begin() + 1, order.end()});
        std::lock_guard lock(watchedMutex_);
        readOrder_ = std::move(order);
    }
    // Stacking runs from bottom to top; reversed, the list starts with the frontmost window.
    const std::vector<xcb_window_t> frontToBack(root.stacking.rbegin(), root.stacking.rend());
    const auto clients = reader_->read(frontToBack, X11WindowReader::Detail::Full);
    if (watching) --readsUnderWay_;
    // Has to come before the loop below, because ownerName() looks names up in the table this
    // fills.
    learnApps(root.clients, clients);
    // Maps each window to its place in mapping order: with clients A, B and C, window C gets 2
    // wherever it is stacked. A window that is stacked but not listed as a client keeps the
    // default of clientOrder.
    std::unordered_map<xcb_window_t, std::int64_t> clientOrder;
    for (std::size_t i = 0; i < root.clients.size(); ++i)
        clientOrder.emplace(root.clients[i], std::int64_t(i));
    std::vector<WindowInfo> list;
    list.reserve(clients.size());
    for (const auto& client : clients) {
        if (!client.exists) continue;
        WindowInfo info = toWindowInfo(client, root.currentDesktop, ownerName(client.pid, client.className));
        if (const auto found = clientOrder.find(client.window); found != clientOrder.end())
            info.clientOrder = found->second;
        if (scope == ListScope::All || info.onScreen) list.push_back(std::move(info));
    }
    return list;
}

// The cheaper read, for callers that need to know whose windows there are but not how they look.
// It learns the applications on the way.
std::optional<std::vector<ClientWindow>> X11WindowSystem::readIdentities() {
    const auto root = reader_->readRoot();
    if (!root.ok) return std::nullopt;
    auto clients = reader_->read(root.clients, X11WindowReader::Detail::Identity);
    learnApps(root.clients, clients);
    return clients;
}

std::optional<std::vector<WindowNumber>> X11WindowSystem::applicationWindows(std::int32_t pid) {
    const auto clients = readIdentities();
    if (!clients) return std::nullopt;
    std::vector<WindowNumber> windows;
    // A window without a known pid never matches, since an empty optional equals no number.
    for (const auto& client : *clients)
        if (client.exists && client.pid == pid) windows.push_back(client.window);
    return windows;
}

std::optional<WindowInfo> X11WindowSystem::window(WindowNumber number) {
    if (number == 0) return std::nullopt;
    // Does not renew the application table, so a process not learned yet appears under its window
    // class.
    const std::uint32_t currentDesktop = reader_->readCurrentDesktop();
    const auto clients = reader_->read({number}, X11WindowReader::Detail::Full);
    if (clients.empty() || !clients[0].exists) return std::nullopt;
    return toWindowInfo(clients[0], currentDesktop, ownerName(clients[0].pid, clients[0].className));
}

// Prefers the resolved application name, and falls back to the class for an unknown pid or an
// application without a name.
QString X11WindowSystem::ownerName(const std::optional<std::int32_t>& pid, const QString& className) {
    if (pid) {
        std::lock_guard lock(appsMutex_);
        auto found = apps_.find(*pid);
        if (found != apps_.end() && found->second.localizedName) return *found->second.localizedName;
    }
    return className;
}

// Builds the tables anew from the windows that exist now, so an application without windows drops
// out. Applications are ordered by their first mapped window: windows of pids 5, 7 and 5 give the
// order 5, 7. The lock is held throughout, also while the resolver runs, so other users of the
// table wait for it.
void X11WindowSystem::learnApps(const std::vector<std::uint32_t>& mappingOrder,
                                const std::vector<ClientWindow>& clients) {
    std::unordered_map<xcb_window_t, const ClientWindow*> byWindow;
    for (const auto& client : clients)
        byWindow.emplace(client.window, &client);

    std::lock_guard lock(appsMutex_);
    std::map<std::int32_t, RunningApp> apps;
    std::vector<std::int32_t> order;
    std::map<std::uint32_t, std::int32_t> windowPids;
    for (const xcb_window_t window : mappingOrder) {
        auto found = byWindow.find(window);
        if (found == byWindow.end() || !found->second->exists || !found->second->pid) continue;
        const ClientWindow& client = *found->second;
        const std::int32_t pid = *client.pid;
        windowPids.emplace(window, pid);
        auto known = apps.find(pid);
        if (known != apps.end()) {
            // A single ordinary window makes the application Regular, whichever window came first.
            // A later dock or other system surface does not turn it back into an Accessory.
            if (!isSystemSurface(client.type)) known->second.policy = RunningApp::Policy::Regular;
            continue;
        }
        // Keep what was resolved before for the same process. A window that the last read found
        // with this pid is still there, so that process still runs (a window ends with its
        // client): its executable is read again only for a window not seen with it before.
        const auto seen = windowPids_.find(window);
        const bool seenWithPid = seen != windowPids_.end() && seen->second == pid;
        RunningApp app;
        auto previous = apps_.find(pid);
        // A pid alone proves nothing, as the system reuses them, so the executable has to match as
        // well. The test order matters: for a window already seen with this pid, the link under
        // /proc is not read at all.
        if (previous != apps_.end() &&
            (seenWithPid || previous->second.executablePath == executableOf(pid))) {
            app = previous->second;
        } else {
            // The hints come from the first mapped window of the process; its later windows don't
            // add to them.
            const AppHints hints{client.gtkApplicationId, client.classInstance, client.className,
                                 executableOf(pid)};
            app.pid = pid;
            app.executablePath = hints.executablePath;
            // Without a resolver, or when it knows nothing, the identifier is derived from the
            // hints. The name is then the window class, or else the executable's file name, and
            // stays unset if both are empty.
            const auto resolved = resolver_ ? resolver_(hints) : std::nullopt;
            if (resolved) {
                app.bundleIdentifier = resolved->desktopId;
                app.localizedName = resolved->name;
            } else {
                app.bundleIdentifier = fallbackAppIdentifier(hints);
                if (!client.className.isEmpty())
                    app.localizedName = client.className;
                else if (!hints.executablePath.isEmpty())
                    app.localizedName = QFileInfo(hints.executablePath).fileName();
            }
        }
        // Set afresh even for a carried-over entry, whose policy reflects the windows of the
        // previous read.
        app.policy =
            isSystemSurface(client.type) ? RunningApp::Policy::Accessory : RunningApp::Policy::Regular;
        apps.emplace(pid, std::move(app));
        order.push_back(pid);
    }
    // The tables are replaced together under one lock, so each pid in appOrder_ also has its entry
    // in apps_.
    apps_ = std::move(apps);
    appOrder_ = std::move(order);
    windowPids_ = std::move(windowPids);
    appsRefreshed_ = std::chrono::steady_clock::now();
}

// With a lifetime of 250 ms, a call 200 ms after the last read uses the table and one at 250 ms
// reads again. The lock is released before readIdentities(), because learnApps() takes it itself.
// If the read fails, the old table stays.
void X11WindowSystem::refreshAppsIfStale() {
    {
        std::lock_guard lock(appsMutex_);
        if (std::chrono::steady_clock::now() - appsRefreshed_ < appsLifetime) return;
    }
    readIdentities();
}

std::vector<RunningApp> X11WindowSystem::runningApplications() {
    refreshAppsIfStale();
    std::lock_guard lock(appsMutex_);
    std::vector<RunningApp> list;
    // at() finds each pid, since learnApps() and setAppResolver() change both tables together.
    for (const std::int32_t pid : appOrder_)
        list.push_back(apps_.at(pid));
    return list;
}

// A known pid is answered from the table whatever its age. Only an unknown one leads to a refresh,
// and within the table's lifetime even that reads nothing, so repeated questions about a pid
// without windows stay cheap.
std::optional<RunningApp> X11WindowSystem::application(std::int32_t pid) {
    {
        std::lock_guard lock(appsMutex_);
        if (auto found = apps_.find(pid); found != apps_.end()) return found->second;
    }
    refreshAppsIfStale();
    std::lock_guard lock(appsMutex_);
    if (auto found = apps_.find(pid); found != apps_.end()) return found->second;
    return std::nullopt;
}

WindowNumber X11WindowSystem::activeWindow() {
    return reader_->readActiveWindow();
}

std::int32_t X11WindowSystem::ownPid() const {
    return std::int32_t(QCoreApplication::applicationPid());
}

// In root coordinates. A failed query gives (0, 0), which is also a real position.
QPointF X11WindowSystem::pointerLocation() {
    xcb_connection_t* c = requests_->get();
    XcbPtr<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, requests_->root()), nullptr));
    return reply ? QPointF(reply->root_x, reply->root_y) : QPointF();
}

std::optional<IconPixels> X11WindowSystem::windowIcon(WindowNumber number, int side) {
    if (number == 0) return std::nullopt;
    xcb_connection_t* c = requests_->get();
    // Room for a few images of the largest side we take; a larger value is cut off there.
    constexpr std::uint32_t maxWords = 4 * (2 + kMaxIconSide * kMaxIconSide);
    XcbPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, xcb_window_t(number), requests_->atom("_NET_WM_ICON"),
                                                XCB_ATOM_CARDINAL, 0, maxWords),
                               nullptr));
    // An unset property has format 0 and type None, so it ends here along with values of another
    // kind.
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_CARDINAL) return std::nullopt;
    const auto* words = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    if (length <= 0) return std::nullopt;
    // The length is in bytes, and the picker wants 32-bit words.
    return pickNetWmIcon(words, std::size_t(length) / 4, side);
}

std::vector<ScreenRect> X11WindowSystem::screens() {
    return screens_->screens();
}

Observation X11WindowSystem::observeChanges(std::function<void()> handler) {
    return observers_.add(std::move(handler));
}

// This sets the flag but selects nothing yet: events on the windows start with the next
// windowList(), which knows which windows to watch.
std::optional<Observation> X11WindowSystem::observeListedWindows(std::function<void()> handler) {
    watchListed_ = true;
    return listedObservers_.add(std::move(handler));
}

// Returns the desktop number followed by the windows of other processes, bottom to top. On desktop
// 1 with our window A below B and C, the result is {1, B, C}, and it stays the same when A is
// raised. Comparing two results therefore tells whether anything but our own windows moved.
std::vector<std::uint32_t> X11WindowSystem::othersOrder(const std::vector<xcb_window_t>& stacking,
                                                        std::uint32_t desktop) {
    std::vector<xcb_window_t> unknown;
    {
        std::lock_guard lock(watchedMutex_);
        const std::set<xcb_window_t> listed(stacking.begin(), stacking.end());
        // Forgets windows that are no longer stacked, because the server may give the same id to a
        // new window with another owner.
        std::erase_if(stackedPids_, [&](const auto& entry) { return !listed.count(entry.first); });
        for (const xcb_window_t w : stacking)
            if (!stackedPids_.count(w)) unknown.push_back(w);
    }
    // Pids are asked for only once per window and kept. A window that names none is stored with 0
    // and so counts as another process's. The lock is not held here, since this waits for the
    // server.
    std::vector<std::int32_t> pids(unknown.size(), 0);
    if (!unknown.empty()) {
        xcb_connection_t* c = requests_->get();
        const xcb_atom_t pidAtom = requests_->atom("_NET_WM_PID");
        std::vector<xcb_get_property_cookie_t> cookies;
        cookies.reserve(unknown.size());
        for (const xcb_window_t w : unknown)
            cookies.push_back(xcb_get_property_unchecked(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1));
        for (std::size_t i = 0; i < cookies.size(); ++i) {
            XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookies[i], nullptr));
            if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) >= 4)
                pids[i] =
                    std::int32_t(*static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())));
        }
        // Unchecked requests for windows that have gone leave their errors in the queue; this
        // clears them.
        requests_->dropQueuedEvents();
    }
    const std::int32_t own = ownPid();
    std::vector<std::uint32_t> order{desktop};
    std::lock_guard lock(watchedMutex_);
    for (std::size_t i = 0; i < unknown.size(); ++i)
        stackedPids_[unknown[i]] = pids[i];
    for (const xcb_window_t w : stacking)
        if (stackedPids_[w] != own) order.push_back(w);
    return order;
}

// Runs for root changes and notifies only if the desktop or the order of others' windows differs
// from what the last windowList() remembered. Our own windows being raised or mapped thus causes
// no new list.
void X11WindowSystem::checkOthersOrder() {
    const auto root = reader_->readRoot();
    // A failed read counts as a change, and so does one that meets a list read under way, as the
    // remembered order may not yet match that list.
    bool changed = !root.ok || readsUnderWay_ > 0;
    if (!changed) {
        const auto order = othersOrder(root.stacking, root.currentDesktop);
        std::lock_guard lock(watchedMutex_);
        changed = readOrder_ != order;
    }
    if (changed) listedObservers_.notify();
}

// Keeps watched_ equal to the given list and asks for events only on windows that were not in it,
// so an unchanged list costs no request.
void X11WindowSystem::watchListed(const std::vector<xcb_window_t>& windows) {
    std::vector<xcb_window_t> fresh;
    {
        std::lock_guard lock(watchedMutex_);
        const std::set<xcb_window_t> listed(windows.begin(), windows.end());
        std::erase_if(watched_, [&](xcb_window_t w) { return !listed.count(w); });
        for (const xcb_window_t w : windows)
            if (watched_.insert(w).second) fresh.push_back(w);
    }
    if (fresh.empty()) return;
    xcb_connection_t* c = events_->get();
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    for (const xcb_window_t w : fresh)
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
    // The reply is of no interest, only its arrival: the server handles requests in order, so by
    // then the event masks above are in force. Without this wait the reads on the other connection
    // could overtake them, and a change in between would go unheard. The reply is allocated with
    // malloc, hence the free.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    // Waiting here may have read events off the socket, where its notifier no longer sees them.
    QMetaObject::invokeMethod(
        events_.get(), [events = events_.get()] { events->dispatchPending(); }, Qt::QueuedConnection);
}

// ---- actions ----

bool X11WindowSystem::exists(WindowNumber number) {
    // Any live window answers this request; for one that is gone the server returns an error, and
    // the reply is null.
    if (number == 0) return false;
    xcb_connection_t* c = requests_->get();
    XcbPtr<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, number), nullptr));
    return reply != nullptr;
}

// Sends an EWMH or ICCCM request to the window manager. The message goes to the root with the
// substructure masks because those are what a window manager selects there. Nothing comes back, so
// callers check the window beforehand and can't learn here whether the request was honoured.
void X11WindowSystem::sendToRoot(WindowNumber window, const char* type, std::array<std::uint32_t, 5> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = requests_->atom(type);
    std::copy(data.begin(), data.end(), event.data.data32);
    xcb_send_event(requests_->get(), 0, requests_->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    requests_->flush();
}

// Raises the application's frontmost window that is visible and not a system surface. If it has
// windows but none of that kind, the result is still true though nothing was raised; false means
// no windows, a failed read or a window that vanished.
bool X11WindowSystem::activateApplication(std::int32_t pid) {
    const auto root = reader_->readRoot();
    if (!root.ok) return false;
    // Mapped windows are the ones on the current desktop and not minimized.
    const std::vector<xcb_window_t> frontToBack(root.stacking.rbegin(), root.stacking.rend());
    bool owns = false;
    for (const auto& client : reader_->read(frontToBack, X11WindowReader::Detail::Identity)) {
        if (!client.exists || client.pid != pid) continue;
        owns = true;
        if (client.viewable && !isSystemSurface(client.type)) return raiseWindow(client.window);
    }
    return owns;
}

bool X11WindowSystem::raiseWindow(WindowNumber number) {
    if (!exists(number)) return false;
    // The message carries the source, a timestamp and the currently active window, in the order
    // EWMH sets. The source marks it as the user's own wish, which window managers treat more
    // readily than a program asking for focus.
    sendToRoot(number, "_NET_ACTIVE_WINDOW",
               {SourcePager, XCB_CURRENT_TIME, reader_->readActiveWindow(), 0, 0});
    return true;
}

bool X11WindowSystem::setMinimized(WindowNumber number, bool minimized) {
    // There is no separate request for restoring: activating a minimized window makes the window
    // manager show it again.
    if (!minimized) return raiseWindow(number);
    if (!exists(number)) return false;
    sendToRoot(number, "WM_CHANGE_STATE", {IconicState, 0, 0, 0, 0});
    return true;
}

bool X11WindowSystem::setFrame(WindowNumber number, const QRectF& frame) {
    // Does the reading and the moving in one go. For many moves in a row, hold the frame once and
    // call setHeldFrame() for each.
    const auto held = holdFrame(number);
    return held && setHeldFrame(*held, frame);
}

// Prepares a window for moving and returns its decoration sizes, so that setHeldFrame() needs no
// answer from the server for each step.
std::optional<HeldFrame> X11WindowSystem::holdFrame(WindowNumber number) {
    const auto clients = reader_->read({number}, X11WindowReader::Detail::Full);
    if (clients.empty() || !clients[0].exists) return std::nullopt;
    // A window the window manager keeps maximized would not move.
    if (clients[0].maximized)
        sendToRoot(number, "_NET_WM_STATE",
                   {StateRemove, requests_->atom("_NET_WM_STATE_MAXIMIZED_VERT"),
                    requests_->atom("_NET_WM_STATE_MAXIMIZED_HORZ"), SourcePager, 0});
    const auto [left, right, top, bottom] = reader_->frameExtents(number);
    return HeldFrame{number, double(left), double(right), double(top), double(bottom)};
}

bool X11WindowSystem::setHeldFrame(const HeldFrame& held, const QRectF& frame) {
    constexpr std::uint32_t northWest = 1;
    // Bits 8 to 11 say that x, y, width and height are all given. With the gravity in the low byte
    // and the source from bit 12 up, the first word comes to 0x2F01.
    constexpr std::uint32_t allFields = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);
    // The request takes the client area's size, so the decorations are subtracted: a frame of
    // 804x632 with extents of 2, 2, 30 and 2 asks for 800x600. At least 1 is sent, as X allows no
    // window of zero size. With north-west gravity x and y mean the outer corner and need no
    // correction.
    const auto width = std::max<std::int64_t>(1, std::llround(frame.width() - held.left - held.right));
    const auto height = std::max<std::int64_t>(1, std::llround(frame.height() - held.top - held.bottom));
    sendToRoot(
        held.number, "_NET_MOVERESIZE_WINDOW",
        {northWest | allFields | (SourcePager << 12), std::uint32_t(std::int32_t(std::lround(frame.x()))),
         std::uint32_t(std::int32_t(std::lround(frame.y()))), std::uint32_t(width), std::uint32_t(height)});
    return true;
}

bool X11WindowSystem::setFullScreen(WindowNumber number, bool fullScreen) {
    if (!exists(number)) return false;
    // One message can change two states; the zero says there is no second one.
    sendToRoot(number, "_NET_WM_STATE",
               {fullScreen ? StateAdd : StateRemove, requests_->atom("_NET_WM_STATE_FULLSCREEN"), 0,
                SourcePager, 0});
    return true;
}

bool X11WindowSystem::moveToCurrentDesktop(WindowNumber number) {
    if (!exists(number)) return false;
    sendToRoot(number, "_NET_WM_DESKTOP", {reader_->readCurrentDesktop(), SourcePager, 0, 0, 0});
    return true;
}

bool X11WindowSystem::pressCloseButton(WindowNumber number) {
    // Without WM_DELETE_WINDOW the window manager would kill the client instead.
    if (!exists(number) || !reader_->supportsDelete(number)) return false;
    sendToRoot(number, "_NET_CLOSE_WINDOW", {XCB_CURRENT_TIME, SourcePager, 0, 0, 0});
    return true;
}

// Asks each window to close, as if its close button were pressed, and leaves the rest to the
// application, which may first ask about unsaved work. True means that it has windows, even if
// none of them accepts the request.
bool X11WindowSystem::requestQuit(std::int32_t pid) {
    const auto windows = applicationWindows(pid);
    if (!windows || windows->empty()) return false;
    for (const WindowNumber window : *windows)
        pressCloseButton(window);
    return true;
}

bool X11WindowSystem::postCloseShortcut(WindowNumber target) {
    return postControlShortcut(target, 0x0077); // w
}

bool X11WindowSystem::postNewWindowShortcut(WindowNumber target) {
    return postControlShortcut(target, 0x006e); // n
}

bool X11WindowSystem::postControlShortcut(WindowNumber target, std::uint32_t keysym) {
    // Simulated keys go to whichever window has the focus and can't be addressed to one, so the
    // shortcut is sent only while the target is the active window.
    if (target == 0 || reader_->readActiveWindow() != target) return false;
    xcb_connection_t* c = requests_->get();
    const auto* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xtest || !xtest->present) return false;
    xcb_keycode_t control = 0;
    xcb_keycode_t key = 0;
    {
        std::lock_guard lock(keysMutex_);
        // The key table is made at the first shortcut and kept until the destructor; keysMutex_
        // keeps two threads from making or using it at once.
        if (!keySymbols_) keySymbols_ = xcb_key_symbols_alloc(c);
        if (!keySymbols_) return false;
        // Takes the first keycode that produces the symbol. 0 stands for none, which is never a
        // real key since X keycodes start at 8, and the check below then gives up before any key
        // is pressed.
        const auto first = [&](xcb_keysym_t sym) {
            XcbPtr<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(keySymbols_, sym));
            return codes ? codes.get()[0] : xcb_keycode_t(0);
        };
        control = first(0xffe3); // Control_L
        key = first(keysym);
    }
    if (control == 0 || key == 0) return false;
    const xcb_window_t root = requests_->root();
    // Control is pressed first and released last, so the other key falls within it. Both keys have
    // to be released, or they would stay down for whatever has the focus next.
    xcb_test_fake_input(c, XCB_KEY_PRESS, control, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, control, XCB_CURRENT_TIME, root, 0, 0, 0);
    requests_->flush();
    return true;
}

} // namespace vl::x11
