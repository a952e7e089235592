/*
 * Translates each chord into its stored text, its label and its modifier bits, and tests event
 * flags against those bits. Reading stored text back goes through the same function that writes
 * it, so the two directions cannot drift apart.
 */
#include "Magnet/MagnetShortcut.h"

#include "Platform/InputEvent.h"

namespace vl {

QString rawValue(MagnetShortcut shortcut) {
    switch (shortcut) {
    case MagnetShortcut::controlOption:
        return QStringLiteral("ControlOption");
    case MagnetShortcut::optionShift:
        return QStringLiteral("OptionShift");
    case MagnetShortcut::controlShift:
        return QStringLiteral("ControlShift");
    }
    // Reached only by a value outside the enum.
    return {};
}

// The comparison is exact, including case: "controloption" gives nothing.
std::optional<MagnetShortcut> magnetShortcutFromRaw(const QString& raw) {
    for (const MagnetShortcut shortcut : kAllMagnetShortcuts)
        if (rawValue(shortcut) == raw) return shortcut;
    return std::nullopt;
}

QString label(MagnetShortcut shortcut) {
    switch (shortcut) {
    case MagnetShortcut::controlOption:
        return QStringLiteral("Ctrl+Alt");
    case MagnetShortcut::optionShift:
        return QStringLiteral("Alt+Shift");
    case MagnetShortcut::controlShift:
        return QStringLiteral("Ctrl+Shift");
    }
    return {};
}

std::uint64_t modifierMask(MagnetShortcut shortcut) {
    switch (shortcut) {
    case MagnetShortcut::controlOption:
        return EventFlags::Control | EventFlags::Option;
    case MagnetShortcut::optionShift:
        return EventFlags::Option | EventFlags::Shift;
    case MagnetShortcut::controlShift:
        return EventFlags::Control | EventFlags::Shift;
    }
    return 0;
}

bool isHeld(MagnetShortcut shortcut, std::uint64_t flags) {
    const std::uint64_t mask = modifierMask(shortcut);
    // All bits of the mask must be set: Control alone does not hold controlOption, while Control,
    // Option and Shift together hold all three chords.
    return (flags & mask) == mask;
}

} // namespace vl
