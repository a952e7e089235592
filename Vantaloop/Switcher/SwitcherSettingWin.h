#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of this feature's settings window.
class SwitcherSettingWin final : public SettingsWindowHolder {
public:
    static SwitcherSettingWin& shared();

private:
    SwitcherSettingWin();
};

} // namespace vl
