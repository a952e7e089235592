#pragma once

#include "Base/NotificationCenter.h"
#include "Components/FeatureSwitch.h"

#include <QtGlobal>

#include <cstdint>

namespace vl {

// The feature object: its settings with their defaults, its configuration notification and
// its monitor, which runs while "slide" is on.
class Slide final : public FeatureSwitch {
public:
    static Slide& shared();

    static constexpr std::uint16_t noShortcutKey = 0xFFFF;
    static constexpr std::uint64_t noShortcutFlags = ~std::uint64_t(0);

    // Each getter falls back to its default when the key is missing or of another type.
    static bool isEnabled();              // "slide", on
    static std::uint16_t shortcutKey();   // "slideShortcutKey", Space
    static std::uint64_t shortcutFlags(); // "slideShortcutFlags", Shift
    static double delay();                // "slideDelay", 0.1 s
    static double distance();             // "slideDistance", 15 points
    static double margin();               // "slideMargin", 10 points
    static bool autoUndock();             // "slideAutoUndock", on
    static bool showTip();                // "slideTip", on
    static std::uint16_t defaultShortcutKey();

    static void writeMissingDefaults();

private:
    Slide();
    Observation relayoutObservation_;
};

} // namespace vl
