/*
 * Works out which X keycodes act as modifiers, which EventFlags bit and virtual key each stands
 * for, and which Mod bits of the X state carry Option, Command and Num Lock. The read function
 * fetches the keyboard and modifier mappings from the server and hands them as plain vectors to
 * fromMapping, which does the classifying without a connection. The two lookups at the end go the
 * other way, from a flag or virtual key to a keycode.
 */
#include "Platform/X11/X11ModifierMap.h"

#include "Platform/InputEvent.h"
#include "Platform/X11/X11KeyMap.h"
#include "Platform/X11/XConnection.h"

namespace vl::x11 {
namespace {

namespace Keysym {
constexpr std::uint32_t ShiftL = 0xffe1, ShiftR = 0xffe2;
constexpr std::uint32_t ControlL = 0xffe3, ControlR = 0xffe4;
constexpr std::uint32_t CapsLock = 0xffe5, ShiftLock = 0xffe6;
constexpr std::uint32_t MetaL = 0xffe7, MetaR = 0xffe8;
constexpr std::uint32_t AltL = 0xffe9, AltR = 0xffea;
constexpr std::uint32_t SuperL = 0xffeb, SuperR = 0xffec;
constexpr std::uint32_t NumLock = 0xff7f;
constexpr std::uint32_t ModeSwitch = 0xff7e;
constexpr std::uint32_t Level3Shift = 0xfe03;
constexpr std::uint32_t Level5Shift = 0xfe11;
} // namespace Keysym

// Rows come in the core protocol's order: Shift, Lock, Control, then Mod1 to Mod5 as rows 3 to 7.
enum Row { ShiftRow = 0, LockRow = 1, ControlRow = 2, FirstModRow = 3 };

bool isLevelShift(std::uint32_t sym) {
    return sym == Keysym::Level3Shift || sym == Keysym::ModeSwitch || sym == Keysym::Level5Shift;
}

// A flag with no case here leaves the virtual code at 0. Caps Lock has one code, so the side is
// ignored for it.
ModifierMap::Key keyFor(std::uint64_t flag, bool right) {
    using namespace EventFlags;
    std::uint16_t code = 0;
    if (flag == Shift) code = right ? ModifierKey::RightShift : ModifierKey::Shift;
    if (flag == Control) code = right ? ModifierKey::RightControl : ModifierKey::Control;
    if (flag == Option) code = right ? ModifierKey::RightOption : ModifierKey::Option;
    if (flag == Command) code = right ? ModifierKey::RightCommand : ModifierKey::Command;
    if (flag == AlphaShift) code = ModifierKey::CapsLock;
    return {flag, code, true};
}

} // namespace

// A default map assumes the usual PC layout: left Shift is evdev 42, hence keycode 50.
ModifierMap::ModifierMap() {
    // X keycodes of the PC keyboard (evdev + 8).
    keys_[50] = keyFor(EventFlags::Shift, false);
    keys_[62] = keyFor(EventFlags::Shift, true);
    keys_[37] = keyFor(EventFlags::Control, false);
    keys_[105] = keyFor(EventFlags::Control, true);
    keys_[64] = keyFor(EventFlags::Option, false);
    keys_[108] = keyFor(EventFlags::Option, true);
    keys_[133] = keyFor(EventFlags::Command, false);
    keys_[134] = keyFor(EventFlags::Command, true);
    keys_[66] = keyFor(EventFlags::AlphaShift, false);
}

ModifierMap ModifierMap::fromMapping(std::uint8_t minKeycode, int perKeycode,
                                     const std::vector<std::uint32_t>& keysyms,
                                     const std::array<std::vector<std::uint8_t>, 8>& modifierRows) {
    // The keysym a key types on its own (first group, first level).
    const auto symOf = [&](std::uint8_t keycode) -> std::uint32_t {
        if (keycode < minKeycode || perKeycode <= 0) return 0;
        // Keysyms lie in one flat array, perKeycode to a key: with a minimum of 8 and 7 per key,
        // keycode 50 starts at 42 * 7 = 294.
        const std::size_t at = std::size_t(keycode - minKeycode) * std::size_t(perKeycode);
        return at < keysyms.size() ? keysyms[at] : 0;
    };
    ModifierMap map;
    // The constructor has filled in the PC defaults, which must go or they would mix with the
    // server's keys.
    map.keys_.fill({});
    map.optionMask_ = map.commandMask_ = map.numLockMask_ = 0;
    for (int row = 0; row < 8; ++row) {
        for (const std::uint8_t keycode : modifierRows[std::size_t(row)]) {
            // Zero entries are padding in rows with fewer keys than the widest.
            if (keycode == 0) continue;
            const std::uint32_t sym = symOf(keycode);
            const bool right = sym == Keysym::ShiftR || sym == Keysym::ControlR || sym == Keysym::AltR ||
                               sym == Keysym::MetaR || sym == Keysym::SuperR;
            std::uint64_t flag = 0;
            if (row == ShiftRow) {
                flag = EventFlags::Shift;
            } else if (row == LockRow) {
                flag = EventFlags::AlphaShift;
            } else if (row == ControlRow) {
                flag = EventFlags::Control;
            } else {
                // Mod1 to Mod5 have no fixed meaning, so here the keysym decides, not the row. Row
                // 6 gives 1 << 6 = 64, which is Mod4.
                const auto bit = std::uint16_t(1u << row);
                if (sym == Keysym::AltL || sym == Keysym::AltR || sym == Keysym::MetaL ||
                    sym == Keysym::MetaR) {
                    flag = EventFlags::Option;
                    map.optionMask_ |= bit;
                } else if (sym == Keysym::SuperL || sym == Keysym::SuperR) {
                    flag = EventFlags::Command;
                    map.commandMask_ |= bit;
                } else if (sym == Keysym::NumLock) {
                    map.numLockMask_ |= bit;
                }
            }
            Key& key = map.keys_[keycode];
            // The first row to give a keycode a flag wins, so a key listed under both Shift and
            // Control stays Shift. Level shifts carry no flag but are still marked as modifiers.
            if (flag && !key.flag)
                key = keyFor(flag, right);
            else if (!flag && isLevelShift(sym))
                key.isModifier = true;
        }
    }
    // Some server must answer for Alt and Super even when no key sets them now.
    if (!map.optionMask_) map.optionMask_ = XCB_MOD_MASK_1;
    if (!map.commandMask_) map.commandMask_ = XCB_MOD_MASK_4;
    if (!map.numLockMask_) map.numLockMask_ = XCB_MOD_MASK_2;
    return map;
}

std::optional<ModifierMap> ModifierMap::read(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const auto count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
    // Both requests go out before either reply is awaited, which saves a round trip.
    const auto keyboardCookie = xcb_get_keyboard_mapping(c, setup->min_keycode, count);
    const auto modifierCookie = xcb_get_modifier_mapping(c);
    XcbPtr<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(c, keyboardCookie, nullptr));
    XcbPtr<xcb_get_modifier_mapping_reply_t> modifiers(
        xcb_get_modifier_mapping_reply(c, modifierCookie, nullptr));
    if (!keyboard || !modifiers) return std::nullopt;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    const std::vector<std::uint32_t> keysyms(syms,
                                             syms + xcb_get_keyboard_mapping_keysyms_length(keyboard.get()));
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    std::array<std::vector<std::uint8_t>, 8> rows;
    // The reply is one run of keycodes: with 4 per modifier, row 2 takes entries 8 to 11.
    for (int row = 0; row < 8; ++row)
        rows[std::size_t(row)].assign(codes + row * perModifier, codes + (row + 1) * perModifier);
    return fromMapping(setup->min_keycode, keyboard->keysyms_per_keycode, keysyms, rows);
}

// Prefers the left-hand key; otherwise the lowest keycode with the flag, or 0, which is no valid X
// keycode, when none has it.
std::uint8_t ModifierMap::keycodeFor(std::uint64_t flag) const {
    std::uint8_t found = 0;
    for (std::size_t code = 0; code < keys_.size(); ++code) {
        if (keys_[code].flag != flag) continue;
        if (keys_[code].virtualKey == keyFor(flag, false).virtualKey) return std::uint8_t(code);
        if (!found) found = std::uint8_t(code);
    }
    return found;
}

std::uint8_t ModifierMap::keycodeForVirtualKey(std::uint16_t virtualKey) const {
    // The flag test matters because virtual code 0 is a real key (evdev 30), which an empty entry
    // must not answer for.
    for (std::size_t code = 0; code < keys_.size(); ++code)
        if (keys_[code].flag && keys_[code].virtualKey == virtualKey) return std::uint8_t(code);
    // With no exact match, another key with the same flag will do: a missing right Shift falls
    // back to the left one.
    const std::uint64_t flag = modifierFlagForVirtualKey(virtualKey);
    return flag ? keycodeFor(flag) : 0;
}

} // namespace vl::x11
