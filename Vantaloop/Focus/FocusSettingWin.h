#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of this feature's settings window.
class FocusSettingWin final : public SettingsWindowHolder {
public:
    static FocusSettingWin& shared();

private:
    FocusSettingWin();
};

} // namespace vl
