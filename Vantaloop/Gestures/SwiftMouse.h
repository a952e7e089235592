#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: its defaults, its configuration notification and its monitor.
class SwiftMouse final : public FeatureSwitch {
public:
    static SwiftMouse& shared();
    // The "swiftMouse" setting (on when absent).
    static bool isEnabled();

private:
    SwiftMouse();
};

} // namespace vl
