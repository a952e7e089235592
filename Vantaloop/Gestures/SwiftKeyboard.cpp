#include "Gestures/SwiftKeyboard.h"

#include "Base/SettingsStore.h"

namespace vl {

SwiftKeyboard::SwiftKeyboard()
    : FeatureSwitch({"swiftKeyboard",
                     true,
                     "SwiftKeyboardConfigChanged",
                     [] { SettingsStore::shared().setIfMissing("swiftKeyboard", true); },
                     {},
                     {}}) {}

SwiftKeyboard& SwiftKeyboard::shared() {
    static SwiftKeyboard instance;
    return instance;
}

bool SwiftKeyboard::isEnabled() {
    return SettingsStore::shared().boolOr("swiftKeyboard", true);
}

} // namespace vl
