#include "Gestures/SwiftKeyboard.h"

#include "Platform/SettingsStore.h"

namespace vl {

SwiftKeyboard::SwiftKeyboard()
    : switch_({"swiftKeyboard", true, "SwiftKeyboardConfigChanged",
               [] {
                   SettingsStore::shared().setIfMissing("swiftKeyboard", true);
               },
               {}, {}}) {}

SwiftKeyboard& SwiftKeyboard::shared() {
    static SwiftKeyboard instance;
    return instance;
}

bool SwiftKeyboard::isEnabled() { return SettingsStore::shared().boolOr("swiftKeyboard", true); }

bool SwiftKeyboard::stopWhenDisabled() {
    if (isEnabled() || !switch_.isRunning()) return false;
    switch_.stopIfRunning();
    return true;
}

} // namespace vl
