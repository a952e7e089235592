#pragma once
// The driver's bursts of Focus's shortcut: pressed as a person hammers it, now and then with Alt+Tab
// between; the app must live through them, and Focus must end where the last press left it.
#include "AppSession.h"
#include "DesktopProbe.h"
#include "Model/DriverStep.h"
#include "StepPlayer.h"

#include <QJsonObject>
#include <QStringList>

namespace vl::driver {

// Focus's shortcut on Ctrl+Alt+F, as the Focus settings page stores it: for the settings a run
// starts with.
QJsonObject focusShortcutSetting();

class FocusBursts {
public:
    FocusBursts(x11::XConnection& x, DesktopProbe& probe, StepPlayer& player, AppSession& app)
        : x_(x), probe_(probe), player_(player), app_(app) {}

    // Plays the burst; what is wrong afterwards: Focus's stored switch not as the presses left it
    // within a bounded wait, or its overlay still up once it is off.
    QStringList play(const Step& step);
    // Turns Focus off by its shortcut, as a person puts the overlay away; true once it is off and
    // no overlay is up (false when its shortcut was recorded anew or it stays on).
    bool switchOff();

private:
    // The stored switch once the app has stopped writing it (it writes half a second after a
    // change); nothing when it cannot be read.
    std::optional<bool> settledSwitch();
    // Whether Focus's stored shortcut is still Ctrl+Alt+F: a step in Focus's settings window may
    // have recorded another one, and then these presses are not its shortcut.
    bool shortcutIsCtrlAltF();
    // A see-through window of ours over most of a monitor: Focus's overlay.
    bool overlayUp();
    // Waits until no client holds the keyboard: a grab would take the presses from the shortcut.
    bool keyboardFree(int ms);

    x11::XConnection& x_;
    DesktopProbe& probe_;
    StepPlayer& player_;
    AppSession& app_;
};

} // namespace vl::driver
