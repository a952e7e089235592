#include "Input/Keyboard.h"
#include "Base/Localization.h"
#include "Platform/InputEvent.h"

#include <gtest/gtest.h>

#include <set>

using vl::Keyboard;
namespace Flags = vl::EventFlags;

TEST(Keyboard, WholeTableRoundTripsThroughNameCodeAndDisplayName) {
    std::set<std::uint16_t> codes;
    std::set<std::string_view> names;
    for (const auto& key : Keyboard::keys()) {
        SCOPED_TRACE(std::string(key.name));
        EXPECT_TRUE(codes.insert(key.code).second) << "code listed twice";
        EXPECT_TRUE(names.insert(key.name).second) << "name listed twice";
        ASSERT_EQ(Keyboard::keyCode(key.name), key.code);
        EXPECT_EQ(Keyboard::displayKeyName(key.code),
                  QString::fromUtf8(key.name.data(), qsizetype(key.name.size())));
        EXPECT_EQ(Keyboard::keyName(key.code),
                  QString::fromUtf8(key.symbol.data(), qsizetype(key.symbol.size())));
        EXPECT_EQ(Keyboard::keyCode(Keyboard::displayKeyName(key.code).toStdString()), key.code);
    }
    EXPECT_EQ(Keyboard::keys().size(), 94u);
}

TEST(Keyboard, LooksUpNamesExactly) {
    EXPECT_EQ(Keyboard::keyCode("Tab"), 48);
    EXPECT_EQ(Keyboard::keyCode("Space"), 49);
    EXPECT_EQ(Keyboard::keyCode("Forward Delete"), 117);
    EXPECT_EQ(Keyboard::keyCode("Numpad 5"), 87);
    EXPECT_EQ(Keyboard::keyCode("Clear"), 71);
    EXPECT_EQ(Keyboard::keyCode("Enter"), 76);
    EXPECT_EQ(Keyboard::keyCode("Return"), 36);
    EXPECT_EQ(Keyboard::keyCode("\\"), 42);
    EXPECT_EQ(Keyboard::keyCode("`"), 50);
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
    const Case cases[] = {
        {49, Flags::Command | Flags::Shift, "Command + Shift + Space"},
        {36, Flags::Option | Flags::Control, "Control + Option + Return"},
        {0, 0, "A"},
        {10, Flags::Command, "Command + ?"},
        {83, Flags::Command | Flags::Control | Flags::Option | Flags::Shift,
         "Command + Control + Option + Shift + Numpad 1"},
        {53, Flags::AlphaShift | Flags::NumericPad | 0x1, "Escape"}, // other bits are ignored
    };
    for (const auto& c : cases)
        EXPECT_EQ(Keyboard::shortcutText(c.code, c.flags), c.text);
    // No shortcut shows the placeholder text, whatever the flags.
    EXPECT_EQ(Keyboard::shortcutText(Keyboard::noKey, Flags::Command),
              Keyboard::shortcutText(Keyboard::noKey, 0));
    EXPECT_EQ(Keyboard::shortcutText(Keyboard::noKey, 0),
              vl::localized("quova.shortcut.dialog.click_to_set"));
}
