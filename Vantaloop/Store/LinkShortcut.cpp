/*
 * Writes a shortcut as text, dropping flag bits outside the shortcut modifiers before the rest are
 * named.
 */
#include "Store/LinkShortcut.h"

#include "Input/Keyboard.h"

#include <QStringList>

namespace vl {

QString LinkShortcut::displayString() const {
    return displayString([](quint16 code) { return Keyboard::keyName(code); });
}

QString LinkShortcut::displayString(const std::function<QString(quint16)>& keyName) const {
    QStringList parts = Keyboard::modifierNames(flags & kShortcutModifierMask);
    // Calling an empty std::function would throw.
    parts << (keyName ? keyName(keyCode) : QStringLiteral("?"));
    return parts.join(QLatin1Char('+'));
}

} // namespace vl
