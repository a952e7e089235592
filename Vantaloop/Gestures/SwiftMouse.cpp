#include "Gestures/SwiftMouse.h"

#include "Platform/SettingsStore.h"

namespace vl {

SwiftMouse::SwiftMouse()
    : switch_({"swiftMouse", true, "SwiftMouseConfigChanged",
               [] {
                   SettingsStore::shared().setIfMissing("swiftMouse", true);
               },
               {}, {}}) {}

SwiftMouse& SwiftMouse::shared() {
    static SwiftMouse instance;
    return instance;
}

bool SwiftMouse::isEnabled() { return SettingsStore::shared().boolOr("swiftMouse", true); }

bool SwiftMouse::stopWhenDisabled() {
    if (isEnabled() || !switch_.isRunning()) return false;
    switch_.stopIfRunning();
    return true;
}

} // namespace vl
