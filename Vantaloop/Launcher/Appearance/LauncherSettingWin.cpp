#include "Launcher/Appearance/LauncherSettingWin.h"

namespace vl {

LauncherSettingWin::LauncherSettingWin()
    : SettingsWindowHolder({}, "vantaloop.struct.feature.launcher.title", [](QWidget* parent) {
          return makeEnableSwitchPage(parent, "vantaloop.struct.feature.launcher.title", "launcher", true,
                                      "LauncherConfigChanged");
      }) {}

LauncherSettingWin& LauncherSettingWin::shared() {
    static LauncherSettingWin instance;
    return instance;
}

} // namespace vl
