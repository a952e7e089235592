#include "Space/Space.h"

#include "Base/SettingsStore.h"
#include "Space/SpaceMonitor.h"

namespace vl {

Space::Space()
    : FeatureSwitch({"space", true, "SpaceConfigChanged",
                     [] { SettingsStore::shared().setIfMissing("space", true); },
                     [] { SpaceMonitor::shared().start(); }, [] { SpaceMonitor::shared().stop(); }}) {}

Space& Space::shared() {
    static Space instance;
    return instance;
}

bool Space::isEnabled() {
    return SettingsStore::shared().boolOr("space", true);
}

} // namespace vl
