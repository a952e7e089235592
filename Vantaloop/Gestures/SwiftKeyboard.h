#pragma once

#include "Components/FeatureSwitch.h"
#include "Gestures/SwiftKeyboardAction.h"
#include "Gestures/SwiftShortcut.h"
#include "Input/Windows/SwiftCloseMode.h"
#include "Input/Windows/SwiftMaximizeMode.h"

#include <optional>

namespace vl {

class SwiftKeyboardMonitor;

// The keyboard gestures' feature object: writes the missing settings, follows
// "SwiftKeyboardConfigChanged" and runs the double-tap monitor while "swiftKeyboard" is on.
// Its static getters are where the stored bindings and modes are read back.
class SwiftKeyboard final : public FeatureSwitch {
public:
    static SwiftKeyboard& shared();
    explicit SwiftKeyboard(SwiftKeyboardMonitor& monitor);

    // The "swiftKeyboard" setting (off when absent; start writes it on).
    static bool isEnabled();
    // A non-modifier key went down at `time` (seconds since 1970) but was swallowed before the
    // keyboard gestures saw it, so a modifier released next completes no double tap.
    static void handleOtherKeyDown(double time);

    // Writes one action key's default, unless the key holds a text already. A modifier goes
    // to an action by default only when no other action and no link holds it.
    static void registerDefaultShortcut(SwiftKeyboardAction action, SwiftShortcut fallback);

    // The action's modifier; none when the key is absent, unknown or "Disabled".
    static std::optional<SwiftShortcut> shortcut(SwiftKeyboardAction action);
    static std::optional<SwiftShortcut> minimizeShortcut() { return shortcut(SwiftKeyboardAction::minimize); }
    static std::optional<SwiftShortcut> restoreShortcut() { return shortcut(SwiftKeyboardAction::restore); }
    static std::optional<SwiftShortcut> maximizeShortcut() { return shortcut(SwiftKeyboardAction::maximize); }
    static std::optional<SwiftShortcut> closeShortcut() { return shortcut(SwiftKeyboardAction::close); }
    static std::optional<SwiftShortcut> launcherShortcut() { return shortcut(SwiftKeyboardAction::launcher); }
    static std::optional<SwiftShortcut> spaceShortcut() { return shortcut(SwiftKeyboardAction::space); }
    static std::optional<SwiftShortcut> focusShortcut() { return shortcut(SwiftKeyboardAction::focus); }
    static std::optional<SwiftShortcut> slideShortcut() { return shortcut(SwiftKeyboardAction::slide); }
    static std::optional<SwiftShortcut> switcherShortcut() { return shortcut(SwiftKeyboardAction::switcher); }

    // "Fullscreen" gives full; anything else, also absence, gives max.
    static SwiftMaximizeMode maximizeMode();
    // "Direct" and "Force" as they say; anything else gives standard.
    static SwiftCloseMode closeMode();
    static void setCloseMode(SwiftCloseMode mode);

    // The detection time in seconds ("swiftKeyboardDetection"; 0 when absent).
    static double detection();

private:
    static void writeDefaults();
};

} // namespace vl
