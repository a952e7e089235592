#include "Focus/FocusMonitor.h"

namespace vl {

FocusMonitor& FocusMonitor::shared() {
    static FocusMonitor instance;
    return instance;
}

} // namespace vl
