#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of this feature's settings window.
class SpaceSettingWin final : public SettingsWindowHolder {
public:
    static SpaceSettingWin& shared();

private:
    SpaceSettingWin();
};

} // namespace vl
