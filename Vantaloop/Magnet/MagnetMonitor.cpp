#include "Magnet/MagnetMonitor.h"

namespace vl {

MagnetMonitor& MagnetMonitor::shared() {
    static MagnetMonitor instance;
    return instance;
}

void MagnetMonitor::start() { active_ = true; }

void MagnetMonitor::stop() { active_ = false; }

} // namespace vl
