#pragma once
// What the driver reads from the X server: our windows, the order the window manager stacks
// them in, the tray icon, the screen.
#include "Model/Invariants.h"
#include "Platform/X11/XConnection.h"

#include <QMargins>
#include <QRect>

#include <optional>
#include <vector>

namespace vl::driver {

class DesktopProbe {
public:
    explicit DesktopProbe(x11::XConnection& x) : x_(x) {}

    // Our mapped windows, topmost first: menus, overlays and other popups, then managed windows in
    // the window manager's order. The tray icon is not among them.
    std::vector<OurWindow> windows();
    // Those a step may aim at: the ones that take the pointer.
    std::vector<OurWindow> targets();
    // The window manager's managed windows, bottom to top.
    std::vector<uint32_t> stacking();
    // Ours among them that are not on screen: minimized.
    std::vector<uint32_t> minimized();
    // The topmost of the targets whose frame holds the pointer.
    std::optional<OurWindow> targetUnderPointer();
    // The frame the window manager drew around it (none for a window it leaves alone).
    QMargins frameExtents(uint32_t window);
    // Whether the window manager gave it a title bar (and so a close button).
    bool hasTitleBar(uint32_t window) { return frameExtents(window).top() > 0; }
    // Our tray icon once the tray host shows it.
    std::optional<QRect> trayIcon();
    // Whether a click where the pointer stands reaches the tray's panel, by the server's choice of
    // the topmost window that takes input there.
    bool pointerOnTray();
    QRect screen();
    // The monitors the screen shows as (xrandr's list); the whole screen when it cannot be read.
    std::vector<QRect> monitors();
    // A window of ours taking input, at least `minHeight` tall, that is not in `known`, if one is
    // mapped.
    std::optional<OurWindow> newWindow(const std::vector<OurWindow>& known, int minHeight);
    // Likewise a menu opened by a click at `at`: one the window manager leaves alone, where the
    // click was (moved only to keep it on the screen), not a toast that came meanwhile.
    std::optional<OurWindow> newMenuAt(const std::vector<OurWindow>& known, QPoint at);
    // Whether another client holds the pointer or the keyboard. A grab keeps every menu from
    // opening; an open menu of ours holds both, and a click outside it only closes it.
    struct Grabs {
        bool pointer = false;
        bool keyboard = false;
    };
    Grabs grabs();
    // Our windows and the stacking order as lines, for the report of a failed run.
    QString report();

private:
    uint32_t transientFor(uint32_t window);
    bool takesInput(uint32_t window);
    bool overrideRedirect(uint32_t window);
    x11::XConnection& x_;
};

} // namespace vl::driver
