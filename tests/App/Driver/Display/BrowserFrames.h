#pragma once
// The driver's moves of a browser window by its top bar and resizes by its grip, with xdotool as
// its own program: the frame must move by the pointer's travel, and what the app stores must be
// what the desktop shows.
#include "AppSession.h"
#include "Browser/TestProxies.h"
#include "DesktopProbe.h"
#include "Model/DriverStep.h"
#include "StepPlayer.h"

#include <QStringList>

namespace vl::driver {

class BrowserFrames {
public:
    // Before the app starts. With VL_DRIVER_BROWSER=1 its home holds one web link, on Ctrl+Alt+B,
    // to a page served here (in a hidden panel; a new user's runs otherwise open no browser window).
    BrowserFrames(DesktopProbe& probe, StepPlayer& player, AppSession& app);

    // Plays the step on an open browser window (with the link, opened by its hotkey when none is);
    // what went wrong.
    QStringList play(const Step& step);

private:
    // The frames the app stores for its web links ("x,y,width,height" in points).
    QStringList storedFrames();
    // The monitor that holds `p` (the whole screen when none does).
    QRect monitorAt(QPoint p);
    // The window's frame as the X server has it, once it stands at `expected` (or after a while).
    QRect frameOnceAt(uint32_t window, const QRect& expected);

    // An open browser window: one of ours whose frame a web link stores.
    std::optional<OurWindow> browserWindow(qreal scale);

    DesktopProbe& probe_;
    StepPlayer& player_;
    AppSession& app_;
    bool seeded_ = false;
    test::PageServer pages_;
};

} // namespace vl::driver
