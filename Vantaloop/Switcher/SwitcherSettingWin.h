#pragma once

#include "Components/SettingsWindowHolder.h"

namespace vl {

// Holder of the switcher's settings window: the enable switch, the shortcut, the mode, the
// item size, the column width and the items per column.
class SwitcherSettingWin final : public SettingsWindowHolder {
public:
    static SwitcherSettingWin& shared();
    // The page alone (tests and screenshots build it without a window).
    static QWidget* makePage(QWidget* parent);

private:
    SwitcherSettingWin();
};

} // namespace vl
