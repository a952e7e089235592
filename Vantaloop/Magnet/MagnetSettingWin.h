#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of this feature's settings window.
class MagnetSettingWin final : public SettingsWindowHolder {
public:
    static MagnetSettingWin& shared();

private:
    MagnetSettingWin();
};

} // namespace vl
