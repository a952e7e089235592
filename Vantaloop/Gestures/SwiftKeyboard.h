#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: its defaults, its configuration notification and its monitor.
class SwiftKeyboard final : public FeatureSwitch {
public:
    static SwiftKeyboard& shared();
    // The "swiftKeyboard" setting (on when absent).
    static bool isEnabled();
    // A non-modifier key went down at `time` (seconds since 1970) but was swallowed before the
    // keyboard gestures saw it, so a modifier released next completes no double tap.
    static void handleOtherKeyDown(double time);

private:
    SwiftKeyboard();
};

} // namespace vl
