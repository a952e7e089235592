#include "Switcher/SwitcherMonitor.h"

namespace vl {

SwitcherMonitor& SwitcherMonitor::shared() {
    static SwitcherMonitor instance;
    return instance;
}

void SwitcherMonitor::start() { active_ = true; }

void SwitcherMonitor::stop() { active_ = false; }

} // namespace vl
