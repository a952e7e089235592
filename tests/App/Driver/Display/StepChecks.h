#pragma once
// The invariants read from the desktop and the app after a step; each returns what is wrong.
#include "AppSession.h"
#include "DesktopProbe.h"
#include "StepPlayer.h"

#include <QStringList>

#include <set>
#include <vector>

namespace vl::driver {

struct CheckLimits {
    qint64 residentKilobytes = 0;
    // Only a click lost or an app that hangs fails this; how soon the menu comes is printed with
    // the run and timed by the benchmarks (bench/App/Controller/TrayMenuBench.cpp).
    int trayMenuMs = 10000;
};

class StepChecks {
public:
    StepChecks(DesktopProbe& probe, StepPlayer& player, AppSession& app, CheckLimits limits)
        : probe_(probe), player_(player), app_(app), limits_(limits) {}

    // Windows whose place a drag changed: the user moved them.
    void noteDrag(const std::vector<OurWindow>& before, const std::vector<OurWindow>& after);
    // A window the user slid to an edge: it may park partly off the screen from now on.
    void noteSlid(uint32_t window) { movedByUser_.insert(window); }
    // Our windows: raised ones above the window they were raised for, each on the screen. A fault
    // must still be there a moment later: the window manager may be midway through a change.
    QStringList windows();
    QStringList log();
    QStringList memory();
    qint64 peakResidentKilobytes() const { return peakResident_; }
    // The longest wait for the tray menu so far, from the pointer's move to the icon.
    int slowestTrayMenuMs() const { return slowestTrayMenuMs_; }
    // The tray menu opens on one click and closes again (our windows over the icon closed first).
    QStringList trayMenu();

private:
    QStringList windowsNow();
    DesktopProbe& probe_;
    StepPlayer& player_;
    AppSession& app_;
    CheckLimits limits_;
    std::set<uint32_t> movedByUser_;
    qint64 peakResident_ = 0;
    int slowestTrayMenuMs_ = 0;
};

} // namespace vl::driver
