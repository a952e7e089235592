#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of this feature's settings window.
class LauncherSettingWin final : public SettingsWindowHolder {
public:
    static LauncherSettingWin& shared();

private:
    LauncherSettingWin();
};

} // namespace vl
