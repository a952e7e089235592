#include "Space/Space.h"

#include "Space/SpaceMonitor.h"
#include "Platform/SettingsStore.h"

namespace vl {

Space::Space()
    : switch_({"space", true, "SpaceConfigChanged",
               [] {
                   SettingsStore::shared().setIfMissing("space", true);
               },
               [] { SpaceMonitor::shared().start(); }, [] { SpaceMonitor::shared().stop(); }}) {}

Space& Space::shared() {
    static Space instance;
    return instance;
}

bool Space::isEnabled() { return SettingsStore::shared().boolOr("space", true); }

bool Space::stopWhenDisabled() {
    if (isEnabled() || !switch_.isRunning()) return false;
    switch_.stopIfRunning();
    return true;
}

} // namespace vl
