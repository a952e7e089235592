#pragma once

#include "Store/LinkType.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace vl {

// The only modifier bits a link shortcut keeps: Shift, Control, Option, Command.
inline constexpr quint64 kShortcutModifierMask = 0x1E0000;
inline constexpr quint64 kShiftFlag = 0x20000;
inline constexpr quint64 kControlFlag = 0x40000;
inline constexpr quint64 kOptionFlag = 0x80000;
inline constexpr quint64 kCommandFlag = 0x100000;

// The global hotkey of one link.
struct LinkShortcut {
    quint16 keyCode = 0;
    quint64 flags = 0;
    LinkType linkType = LinkType::application;

    // The modifiers' PC names (Keyboard::modifierNames), then the key's symbol name
    // (Keyboard::keyName), joined by "+" as a menu shows a shortcut: "Ctrl+Shift+K".
    QString displayString() const;
    // The same with another key-name lookup.
    QString displayString(const std::function<QString(quint16)>& keyName) const;

    friend bool operator==(const LinkShortcut&, const LinkShortcut&) = default;
};

// A link_shortcuts row as stored, for the clean-up of rows whose link is gone.
struct RawShortcut {
    qint64 id = 0;
    QString linkPath;
    std::optional<qint64> linkId;
    LinkType linkType = LinkType::application;
};

} // namespace vl
