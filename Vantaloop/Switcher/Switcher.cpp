#include "Switcher/Switcher.h"

#include "Base/SettingsStore.h"
#include "Switcher/SwitcherMonitor.h"

namespace vl {

Switcher::Switcher()
    : FeatureSwitch({"switcher", true, "SwitcherConfigChanged",
                     [] { SettingsStore::shared().setIfMissing("switcher", true); },
                     [] { SwitcherMonitor::shared().start(); }, [] { SwitcherMonitor::shared().stop(); }}) {}

Switcher& Switcher::shared() {
    static Switcher instance;
    return instance;
}

bool Switcher::isEnabled() {
    return SettingsStore::shared().boolOr("switcher", true);
}

} // namespace vl
