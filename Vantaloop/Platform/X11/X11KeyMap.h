#pragma once

#include <cstdint>
#include <optional>

namespace vl::x11 {

// Keys are mapped by position: the kernel's evdev key code of a key on a PC keyboard to the
// virtual key code of the key in the same place, and back. X key codes are evdev + 8.
std::optional<std::uint16_t> virtualKeyForEvdev(std::uint32_t evdevCode);
std::optional<std::uint32_t> evdevForVirtualKey(std::uint16_t virtualKey);

inline constexpr std::uint32_t kEvdevToXKeycode = 8;

// The EventFlags bit a modifier key sets (0 for other keys); Caps Lock gives AlphaShift.
std::uint64_t modifierFlagForVirtualKey(std::uint16_t virtualKey);

} // namespace vl::x11
