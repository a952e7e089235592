#pragma once
// One run of the driver: the app started as a new user, the seed's steps played, the invariants
// checked after each, the app quit and its database checked against what it held before; and the
// search for the shortest prefix of a failing run.
#include "Platform/X11/XConnection.h"
#include "StepChecks.h"

#include <QString>

#include <cstdint>
#include <string>

namespace vl::driver {

struct RunOptions {
    uint32_t seed = 1;
    int steps = 60;
    int trayMenuEvery = 10;   // steps between checks of the tray menu
    int trayRows = 1;         // rows of the tray menu a step may walk to
    bool endBySignal = false; // the run ends with SIGTERM, as a session's end sends it, not the tray's Quit
    CheckLimits limits;
};

struct RunResult {
    bool passed() const { return failedAt < 0; }
    int failedAt = -1; // the step after which a check failed; `steps` for the checks at the end
    std::string step;  // that step, as the log shows it
    QString fault;
    int restarts = 0; // steps that quit the app normally, or made it restart itself
};

RunResult runDriver(x11::XConnection& x, const RunOptions& options);

// The fewest steps from the start of the failing run's seed that still fail, each tried from a
// fresh home (a run's failure need not shrink evenly, so this is a binary search's best guess).
int shortestFailingPrefix(x11::XConnection& x, RunOptions options, int failingSteps);

} // namespace vl::driver
