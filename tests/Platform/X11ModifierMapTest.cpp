// Modifier keys read from a keyboard mapping as the server reports it: keysyms per keycode and
// the eight modifier rows.
#include "Platform/X11/X11ModifierMap.h"
#include "Platform/InputEvent.h"

#include <gtest/gtest.h>

#include <bitset>
#include <map>

using namespace vl;
using namespace vl::x11;

namespace {

// Keysyms.
constexpr std::uint32_t ShiftL = 0xffe1, ShiftR = 0xffe2, ControlL = 0xffe3, ControlR = 0xffe4,
                        CapsLock = 0xffe5, AltL = 0xffe9, AltR = 0xffea, MetaL = 0xffe7, SuperL = 0xffeb,
                        SuperR = 0xffec, NumLock = 0xff7f, Level3Shift = 0xfe03, KeyA = 0x61;
// X keycodes of the PC keyboard.
constexpr std::uint8_t kShiftL = 50, kShiftR = 62, kControlL = 37, kControlR = 105, kCaps = 66, kAltL = 64,
                       kAltR = 108, kSuperL = 133, kSuperR = 134, kNumLock = 77, kA = 38;

// A keyboard: what each keycode types, and which modifier row holds it (Shift 0, Lock 1,
// Control 2, Mod1 3 ... Mod5 7).
struct Keyboard {
    std::map<std::uint8_t, std::uint32_t> syms;
    std::map<std::uint8_t, int> rows;

    ModifierMap map() const {
        constexpr std::uint8_t minKeycode = 8;
        constexpr int perKeycode = 2;
        std::vector<std::uint32_t> keysyms(std::size_t(256 - minKeycode) * perKeycode, 0);
        for (const auto& [code, sym] : syms)
            keysyms[std::size_t(code - minKeycode) * perKeycode] = sym;
        std::array<std::vector<std::uint8_t>, 8> modifierRows;
        for (auto& row : modifierRows)
            row.assign(4, 0);
        std::array<std::size_t, 8> used{};
        for (const auto& [code, row] : rows)
            modifierRows[std::size_t(row)][used[std::size_t(row)]++] = code;
        return ModifierMap::fromMapping(minKeycode, perKeycode, keysyms, modifierRows);
    }
};

Keyboard pcKeyboard() {
    return {{{kShiftL, ShiftL},
             {kShiftR, ShiftR},
             {kControlL, ControlL},
             {kControlR, ControlR},
             {kCaps, CapsLock},
             {kAltL, AltL},
             {kAltR, AltR},
             {kSuperL, SuperL},
             {kSuperR, SuperR},
             {kNumLock, NumLock},
             {kA, KeyA}},
            {{kShiftL, 0},
             {kShiftR, 0},
             {kCaps, 1},
             {kControlL, 2},
             {kControlR, 2},
             {kAltL, 3},
             {kAltR, 3},
             {kNumLock, 4},
             {kSuperL, 6},
             {kSuperR, 6}}};
}

std::uint64_t flagsWhileHeld(const ModifierMap& map, std::initializer_list<std::uint8_t> keys) {
    std::bitset<256> down;
    for (const std::uint8_t key : keys)
        down[key] = true;
    return map.flagsOf(down);
}

} // namespace

TEST(X11ModifierMap, ThePcKeyboardMapsEachModifierKeyToItsFlagAndSide) {
    const ModifierMap map = pcKeyboard().map();
    struct Case {
        std::uint8_t keycode;
        std::uint64_t flag;
        std::uint16_t virtualKey;
    };
    const Case cases[] = {{kShiftL, EventFlags::Shift, ModifierKey::Shift},
                          {kShiftR, EventFlags::Shift, ModifierKey::RightShift},
                          {kControlL, EventFlags::Control, ModifierKey::Control},
                          {kControlR, EventFlags::Control, ModifierKey::RightControl},
                          {kAltL, EventFlags::Option, ModifierKey::Option},
                          {kAltR, EventFlags::Option, ModifierKey::RightOption},
                          {kSuperL, EventFlags::Command, ModifierKey::Command},
                          {kSuperR, EventFlags::Command, ModifierKey::RightCommand},
                          {kCaps, EventFlags::AlphaShift, ModifierKey::CapsLock}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.keycode));
        EXPECT_TRUE(map.key(c.keycode).isModifier);
        EXPECT_EQ(map.key(c.keycode).flag, c.flag);
        EXPECT_EQ(map.key(c.keycode).virtualKey, c.virtualKey);
    }
    // Num Lock and letters are keys, not modifiers.
    EXPECT_FALSE(map.key(kNumLock).isModifier);
    EXPECT_FALSE(map.key(kA).isModifier);
    EXPECT_EQ(map.optionMask(), XCB_MOD_MASK_1);
    EXPECT_EQ(map.commandMask(), XCB_MOD_MASK_4);
    EXPECT_EQ(map.numLockMask(), XCB_MOD_MASK_2);
    EXPECT_EQ(flagsWhileHeld(map, {kControlR, kAltL, kA}), EventFlags::Control | EventFlags::Option);
    // The keys to press for a flag are the left ones.
    EXPECT_EQ(map.keycodeFor(EventFlags::Control), kControlL);
    EXPECT_EQ(map.keycodeForVirtualKey(ModifierKey::RightCommand), kSuperR);
}

TEST(X11ModifierMap, RemappedKeysCountAsWhatTheyNowType) {
    struct Case {
        const char* name;
        Keyboard keyboard;
        std::uint8_t pressed;
        std::uint64_t flag;
        std::uint16_t virtualKey;
    };
    // Caps Lock made a second Control key.
    Keyboard noCaps = pcKeyboard();
    noCaps.syms[kCaps] = ControlL;
    noCaps.rows[kCaps] = 2;
    // Alt and Super swapped: the keysyms move and the rows follow them.
    Keyboard swapped = pcKeyboard();
    swapped.syms[kAltL] = SuperL;
    swapped.syms[kSuperL] = AltL;
    swapped.rows[kAltL] = 6;
    swapped.rows[kSuperL] = 3;
    // AltGr: the right Alt key shifts the level and sits in Mod5.
    Keyboard altGr = pcKeyboard();
    altGr.syms[kAltR] = Level3Shift;
    altGr.rows[kAltR] = 7;
    // Alt as Meta in a row of its own.
    Keyboard meta = pcKeyboard();
    meta.syms[kAltL] = MetaL;
    const Case cases[] = {
        {"Caps Lock as Control", noCaps, kCaps, EventFlags::Control, ModifierKey::Control},
        {"swapped Alt key", swapped, kAltL, EventFlags::Command, ModifierKey::Command},
        {"swapped Super key", swapped, kSuperL, EventFlags::Option, ModifierKey::Option},
        {"AltGr", altGr, kAltR, 0, 0},
        {"Meta", meta, kAltL, EventFlags::Option, ModifierKey::Option},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ModifierMap map = c.keyboard.map();
        EXPECT_TRUE(map.key(c.pressed).isModifier);
        EXPECT_EQ(map.key(c.pressed).flag, c.flag);
        EXPECT_EQ(map.key(c.pressed).virtualKey, c.virtualKey);
        EXPECT_EQ(flagsWhileHeld(map, {c.pressed}), c.flag);
    }
    const ModifierMap swappedMap = swapped.map();
    // The server bits stay those of Alt and Super; their keys moved.
    EXPECT_EQ(swappedMap.optionMask(), XCB_MOD_MASK_1);
    EXPECT_EQ(swappedMap.commandMask(), XCB_MOD_MASK_4);
    EXPECT_EQ(swappedMap.keycodeFor(EventFlags::Option), kSuperL);
    EXPECT_EQ(swappedMap.keycodeFor(EventFlags::Command), kAltL);
    // With AltGr only the left Alt key is Alt.
    EXPECT_EQ(altGr.map().keycodeForVirtualKey(ModifierKey::RightOption), kAltL);
}

TEST(X11ModifierMap, AKeyOutsideTheModifierRowsIsNoModifierWhateverItTypes) {
    Keyboard keyboard = pcKeyboard();
    keyboard.rows.erase(kSuperR);
    const ModifierMap map = keyboard.map();
    EXPECT_FALSE(map.key(kSuperR).isModifier);
    EXPECT_EQ(flagsWhileHeld(map, {kSuperR}), 0u);
}
