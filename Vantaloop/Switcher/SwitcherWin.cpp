#include "Switcher/SwitcherWin.h"

namespace vl {

SwitcherWin& SwitcherWin::shared() {
    static SwitcherWin instance;
    return instance;
}

void SwitcherWin::close() {}

} // namespace vl
