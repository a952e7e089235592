#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of the Space settings window.
class SpaceSettingWin final : public SettingsWindowHolder {
public:
    static SpaceSettingWin& shared();

private:
    SpaceSettingWin();
};

} // namespace vl
