#pragma once

#include "Launcher/Data/LinkData.h"

#include <QString>

#include <cstdint>
#include <optional>

class QWidget;

namespace vl {

class DataManager;
class ShortcutDialog;

// The recorder sheet for one link's global shortcut. It records only key presses that reach
// its own focused sheet. On confirm a combination without a modifier (function keys aside) is
// refused with a message; one that another link or a feature already uses is stored and named
// in a warning.
class LinkShortcutDialog {
public:
    // Opens the sheet on the parent; it deletes itself when closed.
    static ShortcutDialog* open(DataManager& model, const LinkData& link, QWidget* parent);
    // What confirm does with the recorded combination (nothing: the shortcut is removed).
    static void apply(DataManager& model, const QString& path, std::optional<std::uint16_t> keyCode,
                      std::uint64_t flags);
};

} // namespace vl
