#pragma once

#include "Gestures/GestureTexts.h"
#include "Platform/InputEvent.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

namespace vl {

// The key of a keyboard gesture. Its raw text is what the action keys and
// swift_keyboard_links.shortcut hold; "Disabled" is stored to mean nothing is bound.
enum class SwiftShortcut { command, control, option, shift, escape, disabled };

inline constexpr std::array<std::pair<SwiftShortcut, const char*>, 6> kSwiftShortcutTexts{{
    {SwiftShortcut::command, "Command"},
    {SwiftShortcut::control, "Control"},
    {SwiftShortcut::option, "Option"},
    {SwiftShortcut::shift, "Shift"},
    {SwiftShortcut::escape, "Esc"},
    {SwiftShortcut::disabled, "Disabled"},
}};

// Every case, in declaration order.
inline constexpr std::array<SwiftShortcut, 6> kSwiftShortcutCases{
    SwiftShortcut::command, SwiftShortcut::control, SwiftShortcut::option,
    SwiftShortcut::shift,   SwiftShortcut::escape,  SwiftShortcut::disabled};

// The modifiers a double tap is made of, in the order the detector visits them.
inline constexpr std::array<SwiftShortcut, 4> kSwiftWatchedModifiers{
    SwiftShortcut::command, SwiftShortcut::control, SwiftShortcut::option, SwiftShortcut::shift};

inline QString rawValue(SwiftShortcut shortcut) {
    return rawTextOf(kSwiftShortcutTexts, shortcut);
}

// Exact, case-sensitive match of a raw text; anything else gives none and each reader
// applies its own fallback.
inline std::optional<SwiftShortcut> swiftShortcutFromRaw(const QString& raw) {
    return caseOfRawText<SwiftShortcut>(kSwiftShortcutTexts, raw);
}

// The flag bit held while the modifier is down (left and right keys share it); 0 for Esc,
// whose tap is its key-up, and for Disabled.
constexpr std::uint64_t flagBit(SwiftShortcut shortcut) {
    switch (shortcut) {
    case SwiftShortcut::command:
        return EventFlags::Command;
    case SwiftShortcut::control:
        return EventFlags::Control;
    case SwiftShortcut::option:
        return EventFlags::Option;
    case SwiftShortcut::shift:
        return EventFlags::Shift;
    case SwiftShortcut::escape:
    case SwiftShortcut::disabled:
        return 0;
    }
    return 0;
}

} // namespace vl
