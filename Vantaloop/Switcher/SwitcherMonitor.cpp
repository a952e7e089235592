#include "Switcher/SwitcherMonitor.h"

namespace vl {

SwitcherMonitor& SwitcherMonitor::shared() {
    static SwitcherMonitor instance;
    return instance;
}

} // namespace vl
