#pragma once

#include "Base/NotificationCenter.h"

#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vl {

// The window system's number of a client window; it also serves as the window's element
// for reading and changing it. 0 means no window.
using WindowNumber = std::uint32_t;

enum class WindowType {
    Normal,
    Dialog,
    Utility,
    Toolbar,
    Splash,
    Dock,
    Desktop,
    Notification,
    Menu,
    Tooltip,
    DragAndDrop
};

// Docks, desktops, notifications, menus and tooltips: surfaces of the desktop, not application windows.
bool isSystemSurface(WindowType type);
// The stacking layer the window list reports: 0 for ordinary application windows.
std::int64_t layerOf(WindowType type, bool keptAbove);

// One window as the window system reports it. Frames are global points, origin at the
// top-left corner of the primary screen, y downwards, decorations included.
struct WindowInfo {
    WindowNumber number = 0;
    std::optional<std::int32_t> pid;
    QString ownerName;           // the owning application's name
    std::optional<QString> name; // the title
    double alpha = 1.0;
    std::int64_t layer = 0;
    WindowType type = WindowType::Normal;
    QRectF bounds;
    bool onScreen = false;        // mapped on the current desktop
    bool onCurrentDesktop = true; // on the current desktop or on every desktop, mapped or not
    bool minimized = false;
    bool fullScreen = false;
    // Place in the window manager's list of the windows it manages, oldest first: the order
    // windows were first shown, which raising or moving them does not change. -1: not known.
    std::int64_t clientOrder = -1;
};

// A window readied for a run of frame changes (a drag or a resize): its decoration sizes are
// read once, when it is taken, so that each change is a single request.
struct HeldFrame {
    WindowNumber number = 0;
    double left = 0, right = 0, top = 0, bottom = 0;
};

// A client process that owns windows.
// A window's own icon as the window announces it: width x height pixels, ARGB, row by row.
struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

struct RunningApp {
    enum class Policy { Regular, Accessory, Prohibited };
    std::int32_t pid = 0;
    std::optional<QString> bundleIdentifier; // desktop-file id, else "wmclass:" + class
    std::optional<QString> localizedName;
    QString executablePath;
    Policy policy = Policy::Regular;
};

// One screen: its whole frame and the part left by panels and docks, global top-left
// coordinates in the window system's pixels, like window frames.
struct ScreenRect {
    QRectF frame;
    QRectF visibleFrame;
    double scale = 1.0;     // window-system pixels per point of our own (Qt) windows
    bool isPrimary = false; // the desktop's main screen
    // A rectangle on this screen in the points our own windows are placed in.
    QRectF toPoints(const QRectF& pixels) const {
        const QPointF origin = frame.topLeft();
        return QRectF(origin + (pixels.topLeft() - origin) / scale, pixels.size() / scale);
    }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The main screen of the list (the one marked primary); nothing when none is.
std::optional<ScreenRect> mainScreen(const std::vector<ScreenRect>& screens);

// Handlers of window-system changes, called in registration order; a handler may remove
// itself or others while they are being called. Main thread only.
class ChangeObservers {
public:
    ChangeObservers();
    [[nodiscard]] Observation add(std::function<void()> handler);
    void notify();
    // A callable that notifies while these observers still exist.
    std::function<void()> notifier() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// Other applications' windows, the running applications, screens and the pointer, in the
// system's own terms. The real desktop implements it on X11; tests use the simulated desktop.
// Reads may run on any thread; actions and observers belong to the main thread.
class WindowSystem {
public:
    enum class ListScope { OnScreen, All };

    virtual ~WindowSystem() = default;

    // Front to back; nullopt when the list cannot be read.
    virtual std::optional<std::vector<WindowInfo>> windowList(ListScope scope) = 0;
    // One application's windows in its own order; nullopt when they cannot be read.
    virtual std::optional<std::vector<WindowNumber>> applicationWindows(std::int32_t pid) = 0;
    // A fresh read of one window; nullopt when it is gone or cannot be read.
    virtual std::optional<WindowInfo> window(WindowNumber number) = 0;

    // In the order the applications started showing windows.
    virtual std::vector<RunningApp> runningApplications() = 0;
    virtual std::optional<RunningApp> application(std::int32_t pid) = 0;
    virtual WindowNumber activeWindow() = 0;
    virtual std::int32_t ownPid() const = 0;

    // Requests: they return whether the request could be made, not whether it took effect.
    virtual bool activateApplication(std::int32_t pid) = 0;
    virtual bool raiseWindow(WindowNumber number) = 0;
    virtual bool setMinimized(WindowNumber number, bool minimized) = 0;
    virtual bool setFrame(WindowNumber number, const QRectF& frame) = 0;
    // Readies a window for a run of frame changes: reads what they need once and takes it out of
    // the maximized state. None when the window is gone.
    virtual std::optional<HeldFrame> holdFrame(WindowNumber number) { return HeldFrame{number}; }
    // One frame change of a held window; it reads nothing from the window system.
    virtual bool setHeldFrame(const HeldFrame& held, const QRectF& frame) {
        return setFrame(held.number, frame);
    }
    virtual bool setFullScreen(WindowNumber number, bool fullScreen) = 0;
    // Moves the window to the desktop the user is on, without switching desktops; false
    // where the window system has no desktops to move between.
    virtual bool moveToCurrentDesktop(WindowNumber /*number*/) { return false; }
    // False when the window offers no polite close.
    virtual bool pressCloseButton(WindowNumber number) = 0;
    // Closes every window of the application politely; never a signal.
    virtual bool requestQuit(std::int32_t pid) = 0;
    // Sends the close shortcut to the target, only while it is the active window.
    virtual bool postCloseShortcut(WindowNumber target) = 0;
    // Sends the new-window shortcut (Control+N) to the target, only while it is the active window.
    virtual bool postNewWindowShortcut(WindowNumber target) = 0;

    virtual QPointF pointerLocation() = 0;
    // The window's own icon, the size nearest to `side` pixels; none when it has none.
    virtual std::optional<IconPixels> windowIcon(WindowNumber /*number*/, int /*side*/) {
        return std::nullopt;
    }
    virtual std::vector<ScreenRect> screens() = 0;

    // Called on the main thread after the active window or the set of windows changed.
    [[nodiscard]] virtual Observation observeChanges(std::function<void()> handler) = 0;
    // Called on the main thread after other applications' windows differ from the last list
    // read: one came or went, their order or the current desktop changed, or one changed what a
    // list holds of it (title, state, desktop, icon, frame). Our own windows are not watched.
    // None where the system cannot tell.
    [[nodiscard]] virtual std::optional<Observation> observeListedWindows(std::function<void()> /*handler*/) {
        return std::nullopt;
    }

    // Never null.
    static std::shared_ptr<WindowSystem> shared();
    // Replaces the process-wide window system; nullptr leaves one that sees nothing.
    static void setShared(std::shared_ptr<WindowSystem> system);
};

} // namespace vl
