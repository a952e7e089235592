#pragma once

#include "Magnet/GridType.h"
#include "Magnet/MagnetShortcut.h"

namespace vl {

// The settings the chord monitor and the engines use at every event, read once from the store
// and again on "MagnetConfigChanged" rather than per event.
struct MagnetConfig {
    MagnetShortcut dragShortcut = MagnetShortcut::controlOption;
    MagnetShortcut resizeShortcut = MagnetShortcut::optionShift;
    GridSet grids;

    static MagnetConfig load();
    friend bool operator==(const MagnetConfig&, const MagnetConfig&) = default;
};

} // namespace vl
