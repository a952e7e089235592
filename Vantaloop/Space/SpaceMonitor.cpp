#include "Space/SpaceMonitor.h"

namespace vl {

SpaceMonitor& SpaceMonitor::shared() {
    static SpaceMonitor instance;
    return instance;
}

void SpaceMonitor::start() { active_ = true; }

void SpaceMonitor::stop() { active_ = false; }

} // namespace vl
