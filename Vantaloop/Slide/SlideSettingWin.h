#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of this feature's settings window.
class SlideSettingWin final : public SettingsWindowHolder {
public:
    static SlideSettingWin& shared();

private:
    SlideSettingWin();
};

} // namespace vl
