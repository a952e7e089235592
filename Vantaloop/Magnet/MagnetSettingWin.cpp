#include "Magnet/MagnetSettingWin.h"

namespace vl {

MagnetSettingWin::MagnetSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.magnet.title", [](QWidget* parent) {
          return makeEnableSwitchPage(parent, "vantaloop.struct.feature.magnet.title", "magnet", true,
                                      "MagnetConfigChanged");
      }) {}

MagnetSettingWin& MagnetSettingWin::shared() {
    static MagnetSettingWin instance;
    return instance;
}

} // namespace vl
