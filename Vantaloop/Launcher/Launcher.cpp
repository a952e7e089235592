#include "Launcher/Launcher.h"

#include "Base/SettingsStore.h"
#include "Launcher/Window/LauncherWin.h"

namespace vl {

bool isLauncherEnabled() {
    return SettingsStore::shared().boolOr("launcher", true);
}

Launcher::Launcher()
    : switch_({"launcher",
               true,
               "LauncherConfigChanged",
               [] { SettingsStore::shared().setIfMissing("launcher", true); },
               {},
               [] { LauncherWin::shared().hide(); }}) {}

Launcher& Launcher::shared() {
    static Launcher instance;
    return instance;
}

void Launcher::setup() {
    switch_.start();
}

bool Launcher::stop() {
    return switch_.stopWhenDisabled();
}

} // namespace vl
