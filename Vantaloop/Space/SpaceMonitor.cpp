#include "Space/SpaceMonitor.h"

namespace vl {

SpaceMonitor& SpaceMonitor::shared() {
    static SpaceMonitor instance;
    return instance;
}

} // namespace vl
