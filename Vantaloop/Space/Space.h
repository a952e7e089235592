#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: its defaults, its configuration notification and its monitor.
class Space final : public FeatureSwitch {
public:
    static Space& shared();
    // The "space" setting (on when absent).
    static bool isEnabled();

private:
    Space();
};

} // namespace vl
