#include "Magnet/Magnet.h"

#include "Base/SettingsStore.h"
#include "Magnet/MagnetMonitor.h"

namespace vl {

Magnet::Magnet()
    : FeatureSwitch({"magnet", true, "MagnetConfigChanged",
                     [] { SettingsStore::shared().setIfMissing("magnet", true); },
                     [] { MagnetMonitor::shared().start(); }, [] { MagnetMonitor::shared().stop(); }}) {}

Magnet& Magnet::shared() {
    static Magnet instance;
    return instance;
}

bool Magnet::isEnabled() {
    return SettingsStore::shared().boolOr("magnet", true);
}

} // namespace vl
