#pragma once

#include "Components/FeatureSwitch.h"
#include "Magnet/GridType.h"
#include "Magnet/MagnetShortcut.h"

#include <QString>

namespace vl {

// The feature object: writes the missing defaults, observes "MagnetConfigChanged" and runs the
// chord monitor while "magnet" is on. Its readers give every setting with its fallback.
class Magnet final : public FeatureSwitch {
public:
    static Magnet& shared();

    // "magnet" (on when absent).
    static bool isEnabled();
    // The stored Bool, or the fallback when the key is absent or holds something else.
    static bool readFlag(const QString& key, bool fallback);
    static bool isGridOn(GridType type);
    static GridSet enabledGrids();
    // "magnetTip": show the toast while a window is moved or resized.
    static bool magnetTip();
    static MagnetShortcut magnetDragShortcut();
    static MagnetShortcut magnetResizeShortcut();
    // These post nothing; the caller posts "MagnetConfigChanged".
    static void setMagnetDragShortcut(MagnetShortcut shortcut);
    static void setMagnetResizeShortcut(MagnetShortcut shortcut);

    // Each key of the settings table, in order, gets its default when absent.
    static void writeDefaults();

private:
    Magnet();
};

} // namespace vl
