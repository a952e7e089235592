#pragma once

#include "Components/FeatureSwitch.h"
#include "Focus/FocusTypes.h"

#include <QtGlobal>

namespace vl {

// The feature object: its defaults, its configuration notification and its monitor.
// The getters read the store anew on every call and fall back to the default when a key is
// missing or holds another type; any thread.
class Focus final : public FeatureSwitch {
public:
    static Focus& shared();
    // The "focus" setting (off when absent).
    static bool isEnabled();
    // The Focus-toggle shortcut; 0xFFFF / all bits set mean none.
    static quint16 shortcutKey();
    static quint64 shortcutFlags();
    // Missing or unrecognised texts read as dot and solid.
    static FocusStyle style();
    static FocusColor color();
    static double opacity();
    static double blur();
    static bool animation();
    static double duration();
    static bool topTransparent();
    // Percent of the overlay's height.
    static double topTransparentDistance();
    // showAll also for a number outside 0 to 3.
    static FocusSystemUI systemUI();

    static void setStyle(FocusStyle style);
    static void setColor(FocusColor color);

    // Writes the opposite of the enable setting and posts "FocusConfigChanged".
    static void toggleEnabled();
    // Writes every missing default; keys that exist are left alone, whatever their type.
    static void writeDefaults();

private:
    Focus();
};

} // namespace vl
