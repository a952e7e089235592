#pragma once

#include "Components/FeatureMonitor.h"

namespace vl {

class SpaceMonitor final : public FeatureMonitor {
public:
    static SpaceMonitor& shared();
};

} // namespace vl
