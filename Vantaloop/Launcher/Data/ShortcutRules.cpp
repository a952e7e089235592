#include "Launcher/Data/ShortcutRules.h"

#include "Input/Keyboard.h"
#include "Store/LinkShortcut.h"

namespace vl::shortcutrules {

bool isUsable(quint16 keyCode, quint64 flags) {
    if (keyCode == Keyboard::noKey) return false;
    // Shift alone would take a capital letter from every application, as a bare key would.
    if ((flags & kShortcutModifierMask & ~kShiftFlag) != 0) return true;
    return Keyboard::isFunctionKey(keyCode);
}

} // namespace vl::shortcutrules
