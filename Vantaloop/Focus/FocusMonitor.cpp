#include "Focus/FocusMonitor.h"

namespace vl {

FocusMonitor& FocusMonitor::shared() {
    static FocusMonitor instance;
    return instance;
}

void FocusMonitor::start() { active_ = true; }

void FocusMonitor::stop() { active_ = false; }

} // namespace vl
