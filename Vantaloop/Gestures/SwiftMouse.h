#pragma once

#include "Components/FeatureSwitch.h"
#include "Gestures/SwiftKeyboardAction.h"
#include "Gestures/SwiftMouseGesture.h"
#include "Input/Windows/SwiftCloseMode.h"
#include "Input/Windows/SwiftMaximizeMode.h"

#include <QString>

namespace vl {

class SwiftMouseMonitor;

// The mouse gestures' feature object: writes the missing settings (an action gets its default
// gesture only when no other action and no link holds it), follows "SwiftMouseConfigChanged"
// and runs the right-button monitor while "swiftMouse" is on. The nine actions are those of the
// keyboard gestures, in the same order; the getters read the store at every call.
class SwiftMouse final : public FeatureSwitch {
public:
    static SwiftMouse& shared();
    explicit SwiftMouse(SwiftMouseMonitor& monitor);

    // The "swiftMouse" setting (off when absent; start writes it on).
    static bool isEnabled();

    // The settings key of an action's gesture ("swiftMouseMinimize", ...).
    static QString settingsKey(SwiftKeyboardAction action);
    // The gesture a fresh installation gives the action (when nobody holds it).
    static SwiftMouseGesture defaultGesture(SwiftKeyboardAction action);
    // The action's gesture; the default when the key is absent or holds no gesture text.
    static SwiftMouseGesture gesture(SwiftKeyboardAction action);
    static SwiftMouseGesture minimizeGesture() { return gesture(SwiftKeyboardAction::minimize); }
    static SwiftMouseGesture restoreGesture() { return gesture(SwiftKeyboardAction::restore); }
    static SwiftMouseGesture maximizeGesture() { return gesture(SwiftKeyboardAction::maximize); }
    static SwiftMouseGesture launcherGesture() { return gesture(SwiftKeyboardAction::launcher); }
    static SwiftMouseGesture switcherGesture() { return gesture(SwiftKeyboardAction::switcher); }
    static void registerDefaultGesture(SwiftKeyboardAction action, SwiftMouseGesture fallback);

    // "Fullscreen" gives full; anything else, also absence, gives max.
    static SwiftMaximizeMode maximizeMode();
    static void setMaximizeMode(SwiftMaximizeMode mode);
    // "Direct" and "Force" as they say; anything else gives standard.
    static SwiftCloseMode closeMode();
    static void setCloseMode(SwiftCloseMode mode);

    // The two numbers are stored 0.1 above what the user chose (so 0 means never set).
    // The gesture distance in points (20 by default) and the path opacity (0.75 by default).
    static double gestureDistance();
    static double pathOpacity();
    static constexpr double kStoredOffset = 0.1;
    // The switcher in select mode keeps its panel open after a stroke.
    static bool switcherSelectMode();

private:
    static void writeDefaults();
};

} // namespace vl
