/*
 * Pairs a stored key code and flags with the pill's text; the constructor goes through the same
 * setter, so the two agree from the start.
 */
#include "Components/ShortcutButton.h"

#include "Base/Localization.h"
#include "Input/Keyboard.h"

namespace vl {

ShortcutButton::ShortcutButton(std::optional<std::uint16_t> keyCode, std::uint64_t flags, QWidget* parent)
    : PillTextButton(parent) {
    setShortcut(keyCode, flags);
}

void ShortcutButton::setShortcut(std::optional<std::uint16_t> keyCode, std::uint64_t flags) {
    keyCode_ = keyCode;
    flags_ = flags;
    setText(textFor(keyCode, flags));
    // A text of another length needs another width, so the layout has to ask again.
    updateGeometry();
}

QString ShortcutButton::textFor(std::optional<std::uint16_t> keyCode, std::uint64_t flags) {
    if (!keyCode) return localized(QStringLiteral("quova.shortcut.dialog.click_to_set"));
    return Keyboard::shortcutText(*keyCode, flags);
}

} // namespace vl
