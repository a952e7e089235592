#include "Platform/X11/X11KeyMap.h"

#include "Platform/InputEvent.h"

#include <array>
#include <utility>

namespace vl::x11 {
namespace {

// {evdev code, virtual key code}; where two PC keys share one position the first listed
// one is the key a virtual code maps back to.
constexpr std::pair<std::uint16_t, std::uint16_t> kKeys[] = {
    {1, 53}, // Escape
    {2, 18},    {3, 19},    {4, 20},    {5, 21},    {6, 23},    {7, 22},    {8, 26},    {9, 28},
    {10, 25},   {11, 29},   {12, 27}, // -
    {13, 24},                         // =
    {14, 51},                         // Backspace -> Delete
    {15, 48},                         // Tab
    {16, 12},   {17, 13},   {18, 14},   {19, 15},   {20, 17},   {21, 16},   {22, 32},   {23, 34},
    {24, 31},   {25, 35},   {26, 33},   {27, 30}, // [ ]
    {28, 36},                                     // Return
    {29, 59},                                     // Left Control
    {30, 0},    {31, 1},    {32, 2},    {33, 3},    {34, 5},    {35, 4},    {36, 38},   {37, 40},
    {38, 37},   {39, 41},   {40, 39},   {41, 50}, // ; ' `
    {42, 56},                                     // Left Shift
    {43, 42},                                     // backslash
    {44, 6},    {45, 7},    {46, 8},    {47, 9},    {48, 11},   {49, 45},   {50, 46},   {51, 43},
    {52, 47},   {53, 44}, // , . /
    {54, 60},             // Right Shift
    {55, 67},             // keypad *
    {56, 58},             // Left Alt -> Option
    {57, 49},             // Space
    {58, 57},             // Caps Lock
    {59, 122},  {60, 120},  {61, 99},   {62, 118},  {63, 96},   {64, 97},   {65, 98},   {66, 100},
    {67, 101},  {68, 109},  {69, 71}, // Num Lock sits where the keypad Clear key is
    {99, 105},                        // Print Screen sits where F13 is
    {70, 107},                        // Scroll Lock sits where F14 is
    {119, 113},                       // Pause sits where F15 is
    {71, 89},   {72, 91},   {73, 92},   {74, 78},   {75, 86},   {76, 87},   {77, 88},   {78, 69},
    {79, 83},   {80, 84},   {81, 85},   {82, 82},   {83, 65},   {86, 10}, // ISO section key
    {87, 103},  {88, 111},                                                // F11 F12
    {89, 94},                                                             // JIS underscore
    {92, 104},                                                            // Kana
    {94, 102},                                                            // Eisu
    {96, 76},                                                             // keypad Enter
    {97, 62},                                                             // Right Control
    {98, 75},                                                             // keypad /
    {100, 61},                                                            // Right Alt -> Right Option
    {102, 115}, {103, 126}, {104, 116}, {105, 123}, {106, 124}, {107, 119}, {108, 125}, {109, 121},
    {110, 114},                        // Insert sits where Help is
    {111, 117},                        // Delete -> Forward Delete
    {113, 74},  {114, 73},  {115, 72}, // mute, volume down, volume up
    {117, 81},                         // keypad =
    {121, 95},                         // keypad comma
    {124, 93},                         // Yen
    {125, 55},                         // Left Super -> Command
    {126, 54},                         // Right Super -> Right Command
    {127, 110},                        // Menu -> contextual menu
    {183, 105}, {184, 107}, {185, 113}, {186, 106}, {187, 64},  {188, 79},  {189, 80},  {190, 90}, // F13-F20
    {464, 63},                                                                                     // Fn
};

constexpr std::size_t kEvdevLimit = 512;
constexpr std::size_t kVirtualLimit = 128;

struct Tables {
    std::array<std::int16_t, kEvdevLimit> toVirtual{};
    std::array<std::int16_t, kVirtualLimit> toEvdev{};
    constexpr Tables() {
        toVirtual.fill(-1);
        toEvdev.fill(-1);
        for (const auto& [evdev, virtualKey] : kKeys) {
            toVirtual[evdev] = std::int16_t(virtualKey);
            if (toEvdev[virtualKey] < 0) toEvdev[virtualKey] = std::int16_t(evdev);
        }
    }
};

constexpr Tables kTables;

} // namespace

std::optional<std::uint16_t> virtualKeyForEvdev(std::uint32_t evdevCode) {
    if (evdevCode >= kEvdevLimit || kTables.toVirtual[evdevCode] < 0) return std::nullopt;
    return std::uint16_t(kTables.toVirtual[evdevCode]);
}

std::optional<std::uint32_t> evdevForVirtualKey(std::uint16_t virtualKey) {
    if (virtualKey >= kVirtualLimit || kTables.toEvdev[virtualKey] < 0) return std::nullopt;
    return std::uint32_t(kTables.toEvdev[virtualKey]);
}

std::uint64_t modifierFlagForVirtualKey(std::uint16_t virtualKey) {
    switch (virtualKey) {
    case ModifierKey::Command:
    case ModifierKey::RightCommand:
        return EventFlags::Command;
    case ModifierKey::Shift:
    case ModifierKey::RightShift:
        return EventFlags::Shift;
    case ModifierKey::Option:
    case ModifierKey::RightOption:
        return EventFlags::Option;
    case ModifierKey::Control:
    case ModifierKey::RightControl:
        return EventFlags::Control;
    case ModifierKey::CapsLock:
        return EventFlags::AlphaShift;
    default:
        return 0;
    }
}

} // namespace vl::x11
