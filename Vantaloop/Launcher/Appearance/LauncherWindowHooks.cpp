#include "Launcher/Appearance/LauncherWindowHooks.h"

#include "Launcher/Window/LauncherWin.h"

namespace vl {

LauncherSettingModel::Hooks launcherWindowHooks() {
    LauncherSettingModel::Hooks hooks;
    hooks.showLauncher = [] {
        auto& win = LauncherWin::shared();
        if (!win.isShown()) win.toggle(LauncherMode::launcher, false);
    };
    hooks.hideLauncher = [] { LauncherWin::shared().hide(); };
    hooks.isLauncherShown = [] { return LauncherWin::shared().isShown(); };
    return hooks;
}

} // namespace vl
