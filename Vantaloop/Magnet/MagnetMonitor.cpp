#include "Magnet/MagnetMonitor.h"

namespace vl {

MagnetMonitor& MagnetMonitor::shared() {
    static MagnetMonitor instance;
    return instance;
}

} // namespace vl
