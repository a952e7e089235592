#pragma once
// Plays the driver's steps as a person's input from the X server (XTest), on our windows as they
// stand when the step comes.
#include "DesktopProbe.h"
#include "DesktopScheme.h"
#include "Model/DriverStep.h"
#include "MonitorSwitch.h"

#include <QProcess>

#include <memory>
#include <optional>

namespace vl::driver {

class StepPlayer {
public:
    StepPlayer(x11::XConnection& x, DesktopProbe& probe, DesktopScheme& scheme)
        : x_(x), probe_(probe), scheme_(scheme) {}
    ~StepPlayer();

    void play(const Step& step);
    // Opens the tray menu with a right click; the menu once it shows, within `ms`.
    std::optional<OurWindow> openTrayMenu(int ms);
    void pressKey(uint8_t key, int modifiers = 0);
    // The launcher's search may fill the screen, tray included, and a menu of ours may be open:
    // closed as a person would, with Escape, and a window with a title bar with its close button.
    // False when our windows still cover the icon or a menu holds the pointer.
    bool uncoverTrayIcon();
    // Puts the desktop back as a run found it: first workspace, no other program's window, its
    // monitors.
    void tidyUp();
    // Closes every window of ours as a person would: Escape for menus, sheets and the launcher,
    // the close button for windows with a title bar, minimized ones included. False when some
    // are still open.
    bool closeOurWindows();

private:
    QPoint pointIn(const Step& step, int x, int y);
    void moveTo(QPoint at);
    void button(int button, bool down);
    void trayMenuRow(const Step& step);
    void warpStroke(const Step& step);
    void toggleOtherWindow();
    void switchWorkspace(int index);
    // As the close button of its title bar does.
    void closeWindow(uint32_t window);

    x11::XConnection& x_;
    DesktopProbe& probe_;
    DesktopScheme& scheme_;
    std::unique_ptr<QProcess> other_;
    MonitorSwitch monitors_;
};

} // namespace vl::driver
