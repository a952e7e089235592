#pragma once

#include "Components/FeatureMonitor.h"

namespace vl {

class MagnetMonitor final : public FeatureMonitor {
public:
    static MagnetMonitor& shared();
};

} // namespace vl
