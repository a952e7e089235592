#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace vl {

// The modifier chords that move or resize a window, stored by their raw text.
enum class MagnetShortcut { controlOption, optionShift, controlShift };

// In the order the settings page shows them.
inline constexpr std::array<MagnetShortcut, 3> kAllMagnetShortcuts = {
    MagnetShortcut::controlOption, MagnetShortcut::optionShift, MagnetShortcut::controlShift};

// "ControlOption", "OptionShift", "ControlShift".
QString rawValue(MagnetShortcut shortcut);
// Nothing for any text but the three raw values.
std::optional<MagnetShortcut> magnetShortcutFromRaw(const QString& raw);
// The chord as the user reads it, by the keys' PC names ("Ctrl+Alt").
QString label(MagnetShortcut shortcut);
// The event-flag bits of the chord's modifiers.
std::uint64_t modifierMask(MagnetShortcut shortcut);
// Every modifier of the chord is down; other modifiers held with it do not matter.
bool isHeld(MagnetShortcut shortcut, std::uint64_t flags);

} // namespace vl
