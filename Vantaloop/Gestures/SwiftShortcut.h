#pragma once

#include "Gestures/GestureTexts.h"

#include <QString>

#include <array>
#include <optional>
#include <utility>

namespace vl {

// The modifier of a keyboard gesture bound to a link; its raw text is what
// swift_keyboard_links.shortcut holds.
enum class SwiftShortcut { command, control, option, shift, esc, disabled };

inline constexpr std::array<std::pair<SwiftShortcut, const char*>, 6> kSwiftShortcutTexts{{
    {SwiftShortcut::command, "Command"},
    {SwiftShortcut::control, "Control"},
    {SwiftShortcut::option, "Option"},
    {SwiftShortcut::shift, "Shift"},
    {SwiftShortcut::esc, "Esc"},
    {SwiftShortcut::disabled, "Disabled"},
}};

inline QString rawValue(SwiftShortcut shortcut) {
    return rawTextOf(kSwiftShortcutTexts, shortcut);
}

// A text that is no raw value gives none; readers ignore such bindings.
inline std::optional<SwiftShortcut> swiftShortcutFromRaw(const QString& raw) {
    return caseOfRawText<SwiftShortcut>(kSwiftShortcutTexts, raw);
}

} // namespace vl
