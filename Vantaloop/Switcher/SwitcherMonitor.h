#pragma once

#include "Components/FeatureMonitor.h"

namespace vl {

class SwitcherMonitor final : public FeatureMonitor {
public:
    static SwitcherMonitor& shared();
};

} // namespace vl
