/*
 * Passes stop() on to the keyboard singleton, then the mouse one, keeping no state itself.
 */
#include "Gestures/SwiftMod.h"

#include "Gestures/SwiftKeyboard.h"
#include "Gestures/SwiftMouse.h"

namespace vl {

SwiftMod& SwiftMod::shared() {
    static SwiftMod instance;
    return instance;
}

void SwiftMod::stop() {
    SwiftKeyboard::shared().stopWhenDisabled();
    SwiftMouse::shared().stopWhenDisabled();
}

} // namespace vl
