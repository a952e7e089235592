/*
 * Checks the key table behind Keyboard from both ends: a name leads to a code, and a code leads to
 * a symbol, to the label shown to the user and, with modifier flags, to a shortcut text. The first
 * test walks the whole table, so an added entry is checked without a case of its own; the later
 * tests pin single codes and lookups that must fail. The last test changes the interface language,
 * which the whole process shares, and puts it back because the modifier names expected in
 * ShortcutText depend on it.
 */
#include "Input/Keyboard.h"
#include "Base/Localization.h"
#include "Platform/InputEvent.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using vl::Keyboard;
namespace Flags = vl::EventFlags;

// Keys a PC keyboard labels otherwise than the looked-up name; every other key shows its name.
const std::map<std::uint16_t, QString> kPcLabels = {
    {36, "Enter"},        {51, "Backspace"}, {71, "Num Lock"},
    {76, "Numpad Enter"}, {114, "Insert"},   {117, "Delete"},
};

TEST(Keyboard, WholeTableRoundTripsThroughNameAndCodeAndShowsPcLabels) {
    std::set<std::uint16_t> codes;
    std::set<std::string_view> names;
    std::set<QString> shown;
    for (const auto& key : Keyboard::keys()) {
        SCOPED_TRACE(std::string(key.name));
        EXPECT_TRUE(codes.insert(key.code).second) << "code listed twice";
        EXPECT_TRUE(names.insert(key.name).second) << "name listed twice";
        // An assert, not an expect: a name that does not lead back to its own code ends the walk
        // at once.
        ASSERT_EQ(Keyboard::keyCode(key.name), key.code);
        const QString name = QString::fromUtf8(key.name.data(), qsizetype(key.name.size()));
        const auto label = kPcLabels.find(key.code);
        EXPECT_EQ(Keyboard::displayKeyName(key.code), label == kPcLabels.end() ? name : label->second);
        // A label must not collide with another key's name. Code 36 is named Return but shows
        // "Enter", so code 76, which is named Enter, has to show "Numpad Enter".
        EXPECT_TRUE(shown.insert(Keyboard::displayKeyName(key.code)).second) << "two keys shown alike";
        // Symbols go into no set because they may repeat: codes 83 and 18 both give "1".
        EXPECT_EQ(Keyboard::keyName(key.code),
                  QString::fromUtf8(key.symbol.data(), qsizetype(key.symbol.size())));
    }
    // Adding or removing a key means changing this count too.
    EXPECT_EQ(Keyboard::keys().size(), 94u);
    // The names other settings look up stay as they are.
    EXPECT_EQ(Keyboard::keyCode("Return"), 36);
    EXPECT_EQ(Keyboard::keyCode("Forward Delete"), 117);
}

TEST(Keyboard, LooksUpNamesExactly) {
    EXPECT_EQ(Keyboard::keyCode("Tab"), 48);
    EXPECT_EQ(Keyboard::keyCode("Space"), 49);
    EXPECT_EQ(Keyboard::keyCode("Forward Delete"), 117);
    EXPECT_EQ(Keyboard::keyCode("Numpad 5"), 87);
    // The name leads to 71 although that key shows "Num Lock".
    EXPECT_EQ(Keyboard::keyCode("Clear"), 71);
    EXPECT_EQ(Keyboard::keyCode("Enter"), 76);
    EXPECT_EQ(Keyboard::keyCode("Return"), 36);
    EXPECT_EQ(Keyboard::keyCode("\\"), 42);
    EXPECT_EQ(Keyboard::keyCode("`"), 50);
    // Case and trailing spaces count; nothing is folded or trimmed before the lookup.
    EXPECT_FALSE(Keyboard::keyCode("tab"));
    EXPECT_FALSE(Keyboard::keyCode(""));
    EXPECT_FALSE(Keyboard::keyCode("Space "));
}

TEST(Keyboard, SymbolNamesDoNotTellKeypadKeysApartButDisplayNamesDo) {
    EXPECT_EQ(Keyboard::keyName(83), "1");
    EXPECT_EQ(Keyboard::keyName(18), "1");
    EXPECT_EQ(Keyboard::displayKeyName(83), "Numpad 1");
    EXPECT_EQ(Keyboard::displayKeyName(18), "1");
    EXPECT_EQ(Keyboard::keyName(114), QString::fromUtf8("⎋")); // Help shows the Escape symbol
    EXPECT_EQ(Keyboard::keyName(53), QString::fromUtf8("⎋"));
}

TEST(Keyboard, ClearAliasAndUnnamedCodes) {
    // 144 cannot be an entry of the table, since its name would have to be Clear and that name
    // already leads to 71.
    EXPECT_EQ(Keyboard::displayKeyName(144), "Clear");
    EXPECT_EQ(Keyboard::keyName(144), QString::fromUtf8("⌧"));
    for (std::uint16_t code : {10, 52, 54, 63, 66, 90, 95, 102, 127, 143, 145, 0xFFFE}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(Keyboard::keyName(code), "?");
        EXPECT_EQ(Keyboard::displayKeyName(code), "?");
    }
}

TEST(Keyboard, ShortcutText) {
    struct Case {
        std::uint16_t code;
        std::uint64_t flags;
        const char* text;
    };
    // PC names in the usual PC order, whatever order the bits are given in.
    const Case cases[] = {
        {49, Flags::Command | Flags::Shift, "Super + Shift + Space"},
        {36, Flags::Option | Flags::Control, "Ctrl + Alt + Enter"},
        {40, Flags::Shift | Flags::Option | Flags::Control, "Ctrl + Alt + Shift + K"},
        {0, 0, "A"},
        {10, Flags::Command, "Super + ?"},
        {83, Flags::Command | Flags::Control | Flags::Option | Flags::Shift,
         "Super + Ctrl + Alt + Shift + Numpad 1"},
        {51, Flags::Control, "Ctrl + Backspace"},
        {53, Flags::AlphaShift | Flags::NumericPad | 0x1, "Escape"}, // other bits are ignored
    };
    // Code 0 is the A key and code 10 has no name, yet both give a text of their own; noKey alone
    // stands for no shortcut here.
    for (const auto& c : cases)
        EXPECT_EQ(Keyboard::shortcutText(c.code, c.flags), c.text);
    // No shortcut shows the placeholder text, whatever the flags.
    EXPECT_EQ(Keyboard::shortcutText(Keyboard::noKey, Flags::Command),
              Keyboard::shortcutText(Keyboard::noKey, 0));
    EXPECT_EQ(Keyboard::shortcutText(Keyboard::noKey, 0),
              vl::localized("quova.shortcut.dialog.click_to_set"));
}

// Where keyboards print another word on a modifier, the text uses it.
TEST(Keyboard, ModifierNamesFollowTheInterfaceLanguage) {
    vl::localized("quova.shortcut.modifier.ctrl"); // the language is decided on first use
    const QString before = vl::StringTable::language();
    const std::pair<const char*, const char*> cases[] = {
        {"de", "Strg + Alt + Umschalt + K"},
        {"fr", "Ctrl + Alt + Maj + K"},
        {"ja", "Ctrl + Alt + Shift + K"},
    };
    for (const auto& [language, text] : cases) {
        vl::StringTable::setLaunchLanguage(language);
        EXPECT_EQ(Keyboard::shortcutText(40, Flags::Control | Flags::Option | Flags::Shift), QString(text))
            << language;
    }
    // The checks in the loop do not end the test when they fail, so this line is still reached and
    // later tests get their language back.
    vl::StringTable::setLaunchLanguage(before);
}
