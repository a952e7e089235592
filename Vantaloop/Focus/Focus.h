#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: its defaults, its configuration notification and its monitor.
class Focus final : public FeatureSwitch {
public:
    static Focus& shared();
    // The "focus" setting (off when absent).
    static bool isEnabled();
    // The Focus-toggle shortcut; 0xFFFF / all bits set mean none.
    static quint16 shortcutKey();
    static quint64 shortcutFlags();
    // Writes the opposite of the enable setting and posts "FocusConfigChanged".
    static void toggleEnabled();

private:
    Focus();
};

} // namespace vl
