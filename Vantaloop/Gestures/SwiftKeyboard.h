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

private:
    SwiftKeyboard();
};

} // namespace vl
