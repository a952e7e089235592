#pragma once

#include "Components/FeatureMonitor.h"

namespace vl {

class FocusMonitor final : public FeatureMonitor {
public:
    static FocusMonitor& shared();
};

} // namespace vl
