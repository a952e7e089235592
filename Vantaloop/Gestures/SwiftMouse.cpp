#include "Gestures/SwiftMouse.h"

#include "Base/SettingsStore.h"

namespace vl {

SwiftMouse::SwiftMouse()
    : FeatureSwitch({"swiftMouse",
                     true,
                     "SwiftMouseConfigChanged",
                     [] { SettingsStore::shared().setIfMissing("swiftMouse", true); },
                     {},
                     {}}) {}

SwiftMouse& SwiftMouse::shared() {
    static SwiftMouse instance;
    return instance;
}

bool SwiftMouse::isEnabled() {
    return SettingsStore::shared().boolOr("swiftMouse", true);
}

} // namespace vl
