#include "Space/SpaceSettingWin.h"

namespace vl {

SpaceSettingWin::SpaceSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.space.title", [](QWidget* parent) {
          return makeEnableSwitchPage(parent, "vantaloop.struct.feature.space.title", "space", true,
                                      "SpaceConfigChanged");
      }) {}

SpaceSettingWin& SpaceSettingWin::shared() {
    static SpaceSettingWin instance;
    return instance;
}

} // namespace vl
