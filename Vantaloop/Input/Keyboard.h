#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vl {

// Virtual key codes (US-layout key positions, A = 0) to the names the program shows and uses.
// What the user sees names keys as a PC keyboard prints them; the Command bit is the Super
// key and the Option bit is Alt.
class Keyboard {
public:
    struct Key {
        std::uint16_t code;
        std::string_view name;   // looked up by name and shown as the display name
        std::string_view symbol; // the short form used in link-shortcut texts
    };

    // Key code that means "no shortcut set".
    static constexpr std::uint16_t noKey = 0xFFFF;

    // The named keys; every name is unique.
    static std::span<const Key> keys();

    // F1...F20: keys that may be a global shortcut without a modifier.
    static bool isFunctionKey(std::uint16_t keyCode);
    // Exact, case-sensitive match on a key's name.
    static std::optional<std::uint16_t> keyCode(std::string_view name);
    // Symbol name of the key ("?" when unnamed).
    static QString keyName(std::uint16_t keyCode);
    // Spelled-out name of the key as a PC keyboard labels it ("Backspace", "Enter"; "?" when
    // unnamed). It differs from the looked-up name only where the two keyboards disagree.
    static QString displayKeyName(std::uint16_t keyCode);
    // The modifiers set in the flags by their PC names, in the usual order: Super, Ctrl, Alt,
    // Shift (localized where keyboards print another word, as "Strg").
    static QStringList modifierNames(std::uint64_t flags);
    // "Super + Shift + Space"; the localized "click to set" text for noKey.
    static QString shortcutText(std::uint16_t keyCode, std::uint64_t flags);
    // A shortcut without Shift, Control, Option or Command is only usable on a function key:
    // any other bare key would be taken from every application. Unset values are never usable.
    static bool isUsableShortcut(std::uint16_t keyCode, std::uint64_t flags);
};

} // namespace vl
