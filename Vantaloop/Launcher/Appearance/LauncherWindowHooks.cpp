/*
 * Binds the settings model's launcher calls to the shared launcher window, which each lambda looks
 * up when it is called.
 */
#include "Launcher/Appearance/LauncherWindowHooks.h"

#include "Launcher/Window/LauncherWin.h"

namespace vl {

LauncherSettingModel::Hooks launcherWindowHooks() {
    LauncherSettingModel::Hooks hooks;
    hooks.showLauncher = [] { LauncherWin::shared().showAsPreview(); };
    hooks.hideLauncher = [] { LauncherWin::shared().hide(true); };
    hooks.isLauncherShown = [] { return LauncherWin::shared().isShown(); };
    return hooks;
}

} // namespace vl
