#pragma once
// The checks a run makes after every step, as pure functions of what was read from the desktop
// and the app, so that each is tested without one.
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <vector>

namespace vl::driver {

struct OurWindow {
    uint32_t id = 0;
    uint32_t transientFor = 0; // the window it was raised for (0 for none)
    QRect rect;                // root coordinates
    bool popup = false;        // one the window manager leaves alone (menus, overlays)
    bool takesInput = true;    // false for overlays the pointer passes through
    bool movedByUser = false;  // a drag took it along: it may stand partly off the screen
};

// A window of ours raised for another window (an alert, a sheet) that the window manager stacks
// beneath it; `stacking` is bottom to top. Windows the manager does not list are not judged.
QStringList transientsBeneathTheirWindows(const std::vector<OurWindow>& windows,
                                          const std::vector<uint32_t>& stacking);

// Windows of ours not wholly on one of the screens; one the user moved, not on any part of one. A
// window that takes no input and lies wholly off every screen shows and blocks nothing.
QStringList windowsOffScreen(const std::vector<OurWindow>& windows, const std::vector<QRect>& screens);

// The lines of a log that Qt wrote as warnings (and worse) rather than the app's own lines.
QStringList qtWarnings(const QString& log);

// What a database holds: for each of its tables, each row as one line of text.
using StoredRows = std::map<QString, QStringList>;

// What `before` held (read once the app had settled after its last step) that `after` (read once
// it had quit) no longer holds as it was: rows lost, rows changed, rows added at quit, tables gone.
QStringList storeChanges(const StoredRows& before, const StoredRows& after);

// The resident size in kB from the text of /proc/PID/status (0 when absent).
qint64 residentKilobytes(const QString& procStatus);

} // namespace vl::driver
