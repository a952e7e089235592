#pragma once

#include "Launcher/Appearance/LauncherSettingModel.h"

namespace vl {

// The settings page's way to the real launcher window.
LauncherSettingModel::Hooks launcherWindowHooks();

} // namespace vl
