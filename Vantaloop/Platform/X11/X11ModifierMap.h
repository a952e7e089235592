#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vl::x11 {

// Which keys are modifiers, as the keyboard maps them now: a key is read by its keysym and its
// place in the server's modifier map, not by its position, so remapped keys (Caps Lock made a
// Control key, Alt and Super swapped) count as what they now are, and AltGr is no Alt.
class ModifierMap {
public:
    struct Key {
        std::uint64_t flag = 0;       // the EventFlags bit it sets; 0 for none
        std::uint16_t virtualKey = 0; // its ModifierKey code when it sets one
        // Sets a flag, or shifts the level (AltGr): it reports flag changes, never key presses.
        bool isModifier = false;
    };

    // A map with the usual PC layout, until the keyboard is read.
    ModifierMap();

    // From the server's replies: `keysyms` holds `perKeycode` keysyms for each keycode from
    // `minKeycode` on; `modifierRows` the modifier map, eight rows of keycodes (Shift, Lock,
    // Control, Mod1 ... Mod5), 0 for an empty place.
    static ModifierMap fromMapping(std::uint8_t minKeycode, int perKeycode,
                                   const std::vector<std::uint32_t>& keysyms,
                                   const std::array<std::vector<std::uint8_t>, 8>& modifierRows);
    // Asks the server; nullopt when it does not answer.
    static std::optional<ModifierMap> read(xcb_connection_t* connection);

    const Key& key(std::uint8_t keycode) const { return keys_[keycode]; }
    // The EventFlags bits the keys down in `pressed` (indexed by X keycode) set.
    template <typename Pressed> std::uint64_t flagsOf(const Pressed& pressed) const {
        std::uint64_t flags = 0;
        for (std::size_t code = 0; code < keys_.size(); ++code)
            if (keys_[code].flag && pressed[code]) flags |= keys_[code].flag;
        return flags;
    }
    // A key that sets the flag, the left one where there are two; 0 when none does.
    std::uint8_t keycodeFor(std::uint64_t flag) const;
    // The key of a ModifierKey code (left or right as asked, else the other side); 0 when none.
    std::uint8_t keycodeForVirtualKey(std::uint16_t virtualKey) const;

    // The X modifier bits (Mod1 ... Mod5) that the Alt, Super and Num Lock keys set.
    std::uint16_t optionMask() const { return optionMask_; }
    std::uint16_t commandMask() const { return commandMask_; }
    std::uint16_t numLockMask() const { return numLockMask_; }

private:
    std::array<Key, 256> keys_{};
    std::uint16_t optionMask_ = XCB_MOD_MASK_1;
    std::uint16_t commandMask_ = XCB_MOD_MASK_4;
    std::uint16_t numLockMask_ = XCB_MOD_MASK_2;
};

} // namespace vl::x11
