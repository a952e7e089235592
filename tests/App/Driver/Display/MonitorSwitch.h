#pragma once
// The driver's monitor step: a monitor unplugged or plugged in, as a user's display settings do it
// (xrandr run as its own program).
#include "support/Monitors.h"

#include <QRect>

#include <vector>

namespace vl::driver {

class MonitorSwitch {
public:
    // On a desktop of two or more monitors the last one is unplugged; on one of a single monitor,
    // a second is plugged in beside the first (the one screen then shows as two halves). The next
    // call puts the monitors back as they were.
    void toggle();
    // The monitors as the run found them.
    void restore();

private:
    std::vector<test::Monitor> found_; // before the change
};

} // namespace vl::driver
