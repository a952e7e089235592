#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: its defaults, its configuration notification and its monitor.
class Magnet final : public FeatureSwitch {
public:
    static Magnet& shared();
    // The "magnet" setting (on when absent).
    static bool isEnabled();

private:
    Magnet();
};

} // namespace vl
