#pragma once

#include "Platform/Sim/SimWindow.h"
#include "Platform/WindowSystem.h"

#include <QStringList>

#include <map>
#include <set>
#include <vector>

namespace vl::sim {

// The window half of the simulated desktop: screens, applications, windows with their
// stacking and states, the active window and the pointer, all in memory. Every request is
// recorded in actionLog() as a short line such as "raise 3" or "frame 3 0,25 800x600".
// Change observers are told as X11 tells them: only when a root-window property changes
// (the client list, the stacking order, the active window or the current desktop), on the main queue, as a
// real desktop's events arrive later. A window that moves, resizes, minimizes or goes full screen without
// changing those tells nobody.
class SimDesktop final : public WindowSystem {
public:
    SimDesktop();
    ~SimDesktop() override;

    // --- set-up and the user's own doing ---
    // The first screen added is the main one until setPrimaryScreen says otherwise. `scale`: the
    // screen's pixels per point of our own windows (2 on a desktop with Xft.dpi 192).
    void addScreen(const QRectF& frame, const QRectF& visibleFrame, double scale = 1.0);
    void setPrimaryScreen(std::size_t index);
    // The user changes a screen's resolution or place, or unplugs it.
    void setScreenFrame(std::size_t index, const QRectF& frame, const QRectF& visibleFrame);
    // Window-system pixels per point of our own windows on that screen (2 on a 2x desktop).
    void setScreenScale(std::size_t index, double scale);
    void removeScreen(std::size_t index);
    void addApp(SimApp app);
    // The application quits: its windows go with it.
    void removeApp(std::int32_t pid);
    // Opens the window on top of the stacking order; returns its number.
    WindowNumber addWindow(SimWindow window);
    // The window goes away (closed by its application or by the user).
    void removeWindow(WindowNumber id);
    SimWindow* find(WindowNumber id);
    // The user focuses a window (0: none); raises it.
    void focus(WindowNumber id);
    // The user moves or resizes a window with the mouse; as on X11, no root property changes.
    void moveByUser(WindowNumber id, const QRectF& frame);
    // The window's application retitles it; as on X11, no root property changes.
    void retitle(WindowNumber id, const QString& title);
    // How many change reports the desktop has posted so far.
    int changeReports() const { return changeReports_; }
    void setPointer(const QPointF& point) { pointer_ = point; }
    // The user switches to another desktop (reported, as the current desktop is a root property).
    void switchDesktop(int desktop);
    int currentDesktop() const { return currentDesktop_; }

    // --- behaviour of the window manager and applications ---
    bool refuseActivation = false;         // activation requests change nothing
    bool clampMovesToScreen = false;       // frames are kept inside the visible frame of their screen
    double keepOnScreen = 0;               // at least this many points of a frame stay on its screen sideways
    bool failWindowList = false;           // the window list cannot be read
    std::set<std::int32_t> unreadableApps; // their windows cannot be listed per application
    // What the application owning the target does on the new-window shortcut (nothing when unset).
    std::function<void(WindowNumber target)> onNewWindowShortcut;

    const QStringList& actionLog() const { return actionLog_; }
    void clearActionLog() { actionLog_.clear(); }
    int windowListQueries() const { return windowListQueries_; }

    // --- WindowSystem ---
    std::optional<std::vector<WindowInfo>> windowList(ListScope scope) override;
    std::optional<std::vector<WindowNumber>> applicationWindows(std::int32_t pid) override;
    std::optional<WindowInfo> window(WindowNumber number) override;
    std::vector<RunningApp> runningApplications() override;
    std::optional<RunningApp> application(std::int32_t pid) override;
    WindowNumber activeWindow() override { return active_; }
    std::int32_t ownPid() const override { return ownPid_; }
    void setOwnPid(std::int32_t pid) { ownPid_ = pid; }
    bool activateApplication(std::int32_t pid) override;
    bool raiseWindow(WindowNumber number) override;
    bool setMinimized(WindowNumber number, bool minimized) override;
    bool setFrame(WindowNumber number, const QRectF& frame) override;
    bool setFullScreen(WindowNumber number, bool fullScreen) override;
    bool moveToCurrentDesktop(WindowNumber number) override;
    bool pressCloseButton(WindowNumber number) override;
    bool requestQuit(std::int32_t pid) override;
    bool postCloseShortcut(WindowNumber target) override;
    bool postNewWindowShortcut(WindowNumber target) override;
    QPointF pointerLocation() override { return pointer_; }
    std::vector<ScreenRect> screens() override { return screens_; }
    Observation observeChanges(std::function<void()> handler) override;
    std::optional<Observation> observeListedWindows(std::function<void()> handler) override;
    // Every change of what the screen shows, moves included, as the server reports each
    // top-level window's configure and map (the root's properties tell only part of it).
    Observation observeScreen(std::function<void()> handler) {
        return screenObservers_.add(std::move(handler));
    }

private:
    WindowInfo infoOf(const SimWindow& window) const;
    bool onCurrentDesktop(const SimWindow& window) const;
    void raise(WindowNumber id);
    // Activating a window on another desktop switches to that desktop, as window managers do.
    void activate(WindowNumber id);
    // After the active window left: the topmost visible normal window becomes active.
    void focusNextWindow();
    // Posts one change report when the client list, the stacking order or the active window
    // differs from what was last reported.
    void reportRootChanges();
    // Tells the observers of listed windows that other applications' windows changed.
    void reportWindowChange();
    void log(const QString& line) { actionLog_.append(line); }

    ChangeObservers observers_;
    ChangeObservers screenObservers_;
    ChangeObservers listedObservers_;
    std::vector<ScreenRect> screens_;
    std::vector<SimApp> apps_;
    std::map<WindowNumber, SimWindow> windows_;
    std::vector<WindowNumber> stacking_; // bottom to top
    std::vector<WindowNumber> clients_;  // in the order they were added, as the managed-window list
    WindowNumber nextId_ = 0x1000;
    WindowNumber active_ = 0;
    int currentDesktop_ = 0;
    QPointF pointer_;
    std::int32_t ownPid_ = 1;
    QStringList actionLog_;
    int windowListQueries_ = 0;
    // The root properties as last reported.
    std::vector<WindowNumber> reportedStacking_;
    WindowNumber reportedActive_ = 0;
    int reportedDesktop_ = 0;
    std::vector<WindowNumber> reportedOthers_; // the desktop, then other applications' windows
    int changeReports_ = 0;
};

} // namespace vl::sim
