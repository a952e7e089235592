#pragma once

#include "DriverStep.h"

#include <cstdint>

namespace vl::driver {

// What the generator may know of the desktop when it picks a step: coarse, so that a replay on a
// desktop a few milliseconds slower picks the same steps.
struct DesktopView {
    int windows = 0;  // our open top-level windows
    int trayRows = 1; // rows of the tray menu a step may walk to, Quit excluded
};

// The step at `index` of the run from `seed`: the same for the same three inputs, whatever came
// before, so that a run replays and any prefix of it is a run of its own.
Step generateStep(uint32_t seed, int index, const DesktopView& view);

} // namespace vl::driver
