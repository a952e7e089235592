#include "Switcher/SwitcherSettingWin.h"

namespace vl {

SwitcherSettingWin::SwitcherSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.switcher.title", [](QWidget* parent) {
          return makeEnableSwitchPage(parent, "vantaloop.struct.feature.switcher.title", "switcher", true,
                                      "SwitcherConfigChanged");
      }) {}

SwitcherSettingWin& SwitcherSettingWin::shared() {
    static SwitcherSettingWin instance;
    return instance;
}

} // namespace vl
