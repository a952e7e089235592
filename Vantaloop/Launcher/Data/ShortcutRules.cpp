#include "Launcher/Data/ShortcutRules.h"

#include "Input/Keyboard.h"
#include "Store/LinkShortcut.h"

namespace vl::shortcutrules {

bool isUsable(quint16 keyCode, quint64 flags) {
    if (keyCode == Keyboard::noKey) return false;
    if ((flags & kShortcutModifierMask) != 0) return true;
    return Keyboard::isFunctionKey(keyCode);
}

} // namespace vl::shortcutrules
