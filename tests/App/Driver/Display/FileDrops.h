#pragma once
// The driver's drops from another program, as a file manager or a page offers them (XDND, a file:
// URL), of names made to mislead: `count` 0 a URL whose path holds a NUL ("passwd%00.png", which
// the system would read as "passwd"), 1 a file whose name holds a right-to-left override. The
// launcher is called up mid-drag by its double tap; dropped at (x, y) of our biggest window,
// wherever that lands.
#include "AppSession.h"
#include "DesktopProbe.h"
#include "Model/DriverStep.h"

#include "Platform/X11/XConnection.h"

#include <QStringList>

#include <optional>

namespace vl::driver {

class FileDrops {
public:
    FileDrops(x11::XConnection& x, DesktopProbe& probe, AppSession& app);

    // Plays the drop; what is wrong afterwards: a link to the file the NUL hides, a link to the
    // override's file under another path, a drag that never ends. A window of ours over the other
    // program's skips it.
    QStringList play(const Step& step);

private:
    std::optional<OurWindow> biggestWindow();
    void doubleTapSuper();
    void moveTo(QPoint at);
    void button(bool down);

    x11::XConnection& x_;
    DesktopProbe& probe_;
    AppSession& app_;
    int made_ = 0;
};

} // namespace vl::driver
