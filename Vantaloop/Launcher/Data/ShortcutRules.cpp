#include "Launcher/Data/ShortcutRules.h"

#include "Input/Keyboard.h"
#include "Store/LinkShortcut.h"

#include <algorithm>
#include <array>

namespace vl::shortcutrules {

bool isUsable(quint16 keyCode, quint64 flags) {
    static constexpr std::array<quint16, 20> functionKeys{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                          103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    if (keyCode == Keyboard::noKey) return false;
    if ((flags & kShortcutModifierMask) != 0) return true;
    return std::find(functionKeys.begin(), functionKeys.end(), keyCode) != functionKeys.end();
}

} // namespace vl::shortcutrules
