#pragma once

#include "Platform/AppResolver.h"
#include "Platform/WindowSystem.h"

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <set>

struct _XCBKeySymbols;

namespace vl::x11 {

class XConnection;
class X11Screens;
class X11WindowReader;
struct ClientWindow;

// Other applications' windows on an X11 desktop with an EWMH window manager. Reads go
// through one connection in pipelined batches; root property changes (active window, client
// list) arrive on a second connection read by the Qt event loop. Actions are client messages
// to the window manager: _NET_ACTIVE_WINDOW, WM_CHANGE_STATE, _NET_MOVERESIZE_WINDOW,
// _NET_WM_STATE, _NET_CLOSE_WINDOW; the close shortcut goes through XTest.
class X11WindowSystem final : public WindowSystem {
public:
    // nullptr when no X display can be opened. Open it on the main thread: change events are
    // read by the main thread's event loop.
    static std::shared_ptr<X11WindowSystem> open(const QByteArray& displayName = {});
    ~X11WindowSystem() override;

    // Matches windows to installed applications; without it applications are known by
    // their GTK application id or window class.
    void setAppResolver(AppResolver resolver);

    std::optional<std::vector<WindowInfo>> windowList(ListScope scope) override;
    std::optional<std::vector<WindowNumber>> applicationWindows(std::int32_t pid) override;
    std::optional<WindowInfo> window(WindowNumber number) override;
    std::vector<RunningApp> runningApplications() override;
    std::optional<RunningApp> application(std::int32_t pid) override;
    WindowNumber activeWindow() override;
    std::int32_t ownPid() const override;
    bool activateApplication(std::int32_t pid) override;
    bool raiseWindow(WindowNumber number) override;
    bool setMinimized(WindowNumber number, bool minimized) override;
    bool setFrame(WindowNumber number, const QRectF& frame) override;
    std::optional<HeldFrame> holdFrame(WindowNumber number) override;
    bool setHeldFrame(const HeldFrame& held, const QRectF& frame) override;
    bool setFullScreen(WindowNumber number, bool fullScreen) override;
    bool moveToCurrentDesktop(WindowNumber number) override;
    bool pressCloseButton(WindowNumber number) override;
    bool requestQuit(std::int32_t pid) override;
    bool postCloseShortcut(WindowNumber target) override;
    bool postNewWindowShortcut(WindowNumber target) override;
    QPointF pointerLocation() override;
    std::optional<IconPixels> windowIcon(WindowNumber number, int side) override;
    std::vector<ScreenRect> screens() override;
    Observation observeChanges(std::function<void()> handler) override;
    std::optional<Observation> observeListedWindows(std::function<void()> handler) override;

private:
    // Control + the key of the keysym, sent through XTest while the target is active.
    bool postControlShortcut(WindowNumber target, std::uint32_t keysym);
    X11WindowSystem(std::unique_ptr<XConnection> requests, std::unique_ptr<XConnection> events);

    // Records the applications behind the clients, in the order their windows were mapped.
    void learnApps(const std::vector<std::uint32_t>& mappingOrder, const std::vector<ClientWindow>& clients);
    void refreshAppsIfStale();
    // Pid, class and type of every client, in mapping order; nothing when the list is unreadable.
    std::optional<std::vector<ClientWindow>> readIdentities();
    QString ownerName(const std::optional<std::int32_t>& pid, const QString& className);
    bool exists(WindowNumber number);
    void sendToRoot(WindowNumber window, const char* type, std::array<std::uint32_t, 5> data);
    // Asks the server for the changes of the windows not yet watched; returns once it
    // has taken the request, so a change after it is not missed. Any thread.
    void watchListed(const std::vector<std::uint32_t>& windows);
    // The current desktop, then other applications' windows bottom to top. Any thread.
    std::vector<std::uint32_t> othersOrder(const std::vector<std::uint32_t>& stacking, std::uint32_t desktop);
    // After a change of the root's lists: observers of listed windows hear of it when the order
    // of other applications' windows differs from the one last read (ours come and go unseen).
    void checkOthersOrder();

    std::unique_ptr<XConnection> requests_;
    std::unique_ptr<XConnection> events_;
    std::unique_ptr<X11WindowReader> reader_;
    std::unique_ptr<X11Screens> screens_;
    ChangeObservers observers_;
    ChangeObservers listedObservers_;
    std::atomic<bool> watchListed_{false}; // set once someone observes listed windows
    std::mutex watchedMutex_;
    std::set<std::uint32_t> watched_;
    std::map<std::uint32_t, std::int32_t> stackedPids_; // 0: none set
    std::optional<std::vector<std::uint32_t>> readOrder_;
    std::atomic<int> readsUnderWay_{0};

    std::mutex appsMutex_;
    AppResolver resolver_;
    std::map<std::int32_t, RunningApp> apps_;
    std::vector<std::int32_t> appOrder_;
    std::map<std::uint32_t, std::int32_t> windowPids_; // each client's pid at the last read
    std::chrono::steady_clock::time_point appsRefreshed_{};

    std::mutex keysMutex_;
    _XCBKeySymbols* keySymbols_ = nullptr;
};

} // namespace vl::x11
