/*
 * Names keys and judges shortcuts from fixed tables of virtual key codes. Code lookups go through
 * findByCode, which adds one alias to the main table, while name lookups search the main table
 * alone. For display, a small table of PC labels takes precedence over the main names, and
 * shortcutText joins the result to the localized modifier names. The tables are constant, so there
 * is no state and no required order of calls.
 */
#include "Input/Keyboard.h"

#include "Base/Localization.h"
#include "Platform/InputEvent.h"

#include <algorithm>
#include <array>

namespace vl {
namespace {

// The count must follow the rows: an extra row does not compile, but a removed one leaves a
// trailing entry with code 0 and an empty name. Names have to stay unique because keyCode returns
// the first match. Symbols may repeat, as "." does for codes 47 and 65.
constexpr std::array<Keyboard::Key, 94> kKeys{{
    // Letters
    {0, "A", "A"},
    {1, "S", "S"},
    {2, "D", "D"},
    {3, "F", "F"},
    {4, "H", "H"},
    {5, "G", "G"},
    {6, "Z", "Z"},
    {7, "X", "X"},
    {8, "C", "C"},
    {9, "V", "V"},
    {11, "B", "B"},
    {12, "Q", "Q"},
    {13, "W", "W"},
    {14, "E", "E"},
    {15, "R", "R"},
    {16, "Y", "Y"},
    {17, "T", "T"},
    {31, "O", "O"},
    {32, "U", "U"},
    {34, "I", "I"},
    {35, "P", "P"},
    {37, "L", "L"},
    {38, "J", "J"},
    {40, "K", "K"},
    {45, "N", "N"},
    {46, "M", "M"},
    // Digits
    {18, "1", "1"},
    {19, "2", "2"},
    {20, "3", "3"},
    {21, "4", "4"},
    {23, "5", "5"},
    {22, "6", "6"},
    {26, "7", "7"},
    {28, "8", "8"},
    {25, "9", "9"},
    {29, "0", "0"},
    // Punctuation
    {24, "=", "="},
    {27, "-", "-"},
    {30, "]", "]"},
    {33, "[", "["},
    {39, "'", "'"},
    {41, ";", ";"},
    {42, "\\", "\\"},
    {43, ",", ","},
    {44, "/", "/"},
    {47, ".", "."},
    {50, "`", "`"},
    // Editing and space
    {36, "Return", "↵"},
    {48, "Tab", "⇥"},
    {49, "Space", "␣"},
    {51, "Delete", "⌫"},
    {53, "Escape", "⎋"},
    // Keypad operators
    {65, "Decimal", "."},
    {67, "Multiply", "*"},
    {69, "Plus", "+"},
    {71, "Clear", "⌧"},
    {75, "Divide", "/"},
    {76, "Enter", "↵"},
    {78, "Minus", "-"},
    {81, "Equals", "="},
    // Keypad digits
    {82, "Numpad 0", "0"},
    {83, "Numpad 1", "1"},
    {84, "Numpad 2", "2"},
    {85, "Numpad 3", "3"},
    {86, "Numpad 4", "4"},
    {87, "Numpad 5", "5"},
    {88, "Numpad 6", "6"},
    {89, "Numpad 7", "7"},
    {91, "Numpad 8", "8"},
    {92, "Numpad 9", "9"},
    // Function keys
    {122, "F1", "F1"},
    {120, "F2", "F2"},
    {99, "F3", "F3"},
    {118, "F4", "F4"},
    {96, "F5", "F5"},
    {97, "F6", "F6"},
    {98, "F7", "F7"},
    {100, "F8", "F8"},
    {101, "F9", "F9"},
    {109, "F10", "F10"},
    {103, "F11", "F11"},
    {111, "F12", "F12"},
    {105, "F13", "F13"},
    {107, "F14", "F14"},
    // Navigation
    {114, "Help", "⎋"},
    {115, "Home", "↖"},
    {116, "Page Up", "⇞"},
    {117, "Forward Delete", "⌦"},
    {119, "End", "↘"},
    {121, "Page Down", "⇟"},
    {123, "Left Arrow", "←"},
    {124, "Right Arrow", "→"},
    {125, "Down Arrow", "↓"},
    {126, "Up Arrow", "↑"},
}};

// Code 144 is shown as the keypad Clear key but has no name of its own to look up.
constexpr Keyboard::Key kClearAlias{144, "Clear", "⌧"};

// Keys a PC keyboard labels otherwise; the key sitting in their place carries their code.
constexpr std::array<std::pair<std::uint16_t, std::string_view>, 6> kPcLabels{{
    {36, "Enter"},
    {51, "Backspace"},
    {71, "Num Lock"},
    {76, "Numpad Enter"},
    {114, "Insert"},
    {117, "Delete"},
}};

// The alias is compared first because 144 has no row in kKeys. The result points into constant
// static data, so it stays valid; null means the code is unnamed.
const Keyboard::Key* findByCode(std::uint16_t code) {
    if (code == kClearAlias.code) return &kClearAlias;
    const auto it =
        std::find_if(kKeys.begin(), kKeys.end(), [code](const auto& key) { return key.code == code; });
    return it == kKeys.end() ? nullptr : &*it;
}

// The length is passed along because a string_view need not end in a null byte. Symbols such as
// "⌫" take several bytes in UTF-8, so a Latin-1 conversion would garble them.
QString text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

} // namespace

// The view refers to the static table and stays valid for the whole run. The alias for code 144 is
// not part of it.
std::span<const Keyboard::Key> Keyboard::keys() {
    return kKeys;
}

// PC labels are not searched, so a displayed name does not always lead back to its key:
// displayKeyName(117) gives "Delete", but looking up "Delete" here gives 51.
std::optional<std::uint16_t> Keyboard::keyCode(std::string_view name) {
    const auto it =
        std::find_if(kKeys.begin(), kKeys.end(), [name](const auto& key) { return key.name == name; });
    if (it == kKeys.end()) return std::nullopt;
    return it->code;
}

QString Keyboard::keyName(std::uint16_t keyCode) {
    const Key* key = findByCode(keyCode);
    return key ? text(key->symbol) : QStringLiteral("?");
}

// PC labels must be tried first, or the main table would answer for those codes too. Code 51 gives
// "Backspace" rather than "Delete", and code 144, which has no PC label, falls through to "Clear".
QString Keyboard::displayKeyName(std::uint16_t keyCode) {
    for (const auto& [code, label] : kPcLabels)
        if (code == keyCode) return text(label);
    const Key* key = findByCode(keyCode);
    return key ? text(key->name) : QStringLiteral("?");
}

QStringList Keyboard::modifierNames(std::uint64_t flags) {
    static constexpr std::pair<std::uint64_t, const char*> kNames[] = {
        {EventFlags::Command, "quova.shortcut.modifier.super"},
        {EventFlags::Control, "quova.shortcut.modifier.ctrl"},
        {EventFlags::Option, "quova.shortcut.modifier.alt"},
        {EventFlags::Shift, "quova.shortcut.modifier.shift"},
    };
    // The order of kNames sets the order of the result, whatever the bit values are. Other bits in
    // the flags are ignored, and no modifier gives an empty list.
    QStringList names;
    for (const auto& [bit, key] : kNames)
        if (flags & bit) names << localized(QString::fromLatin1(key));
    return names;
}

QString Keyboard::shortcutText(std::uint16_t keyCode, std::uint64_t flags) {
    // Has to come before the lookup: noKey has no name, so it would otherwise be shown as "?".
    // With no modifiers the join below yields the key name alone, without a separator.
    if (keyCode == noKey) return localized(QStringLiteral("quova.shortcut.dialog.click_to_set"));
    QStringList parts = modifierNames(flags);
    parts << displayKeyName(keyCode);
    return parts.join(QStringLiteral(" + "));
}

bool Keyboard::isFunctionKey(std::uint16_t keyCode) {
    // Listed separately from kKeys because the last six codes have no row there, so a search of
    // the named keys could not replace this list.
    static constexpr std::array<std::uint16_t, 20> codes{122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                                         103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
    return std::find(codes.begin(), codes.end(), keyCode) != codes.end();
}

bool Keyboard::isUsableShortcut(std::uint16_t keyCode, std::uint64_t flags) {
    // All bits set marks unset flags. This must be ruled out first, since such a value would pass
    // the modifier test below. After it, code 49 with no flags is refused while code 122 with no
    // flags is accepted.
    if (keyCode == noKey || flags == ~std::uint64_t(0)) return false;
    return (flags & EventFlags::ShortcutModifiers) != 0 || isFunctionKey(keyCode);
}

} // namespace vl
