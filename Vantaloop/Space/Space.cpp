#include "Space/Space.h"

#include "Space/SpaceMonitor.h"
#include "Platform/SettingsStore.h"

namespace vl {

Space::Space()
    : FeatureSwitch({"space", true, "SpaceConfigChanged", [] { SettingsStore::shared().setIfMissing("space", true); }, [] { SpaceMonitor::shared().start(); }, [] { SpaceMonitor::shared().stop(); }}) {}

Space& Space::shared() {
    static Space instance;
    return instance;
}

bool Space::isEnabled() { return SettingsStore::shared().boolOr("space", true); }

} // namespace vl
