#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: its defaults, its configuration notification and its monitor.
class Switcher final : public FeatureSwitch {
public:
    static Switcher& shared();
    // The "switcher" setting (on when absent).
    static bool isEnabled();

private:
    Switcher();
};

} // namespace vl
