#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: its defaults, its configuration notification and its monitor.
class Slide final : public FeatureSwitch {
public:
    static Slide& shared();
    // The "slide" setting (on when absent).
    static bool isEnabled();

private:
    Slide();
};

} // namespace vl
