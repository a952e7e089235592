#pragma once

#include <QPalette>
#include <QString>

#include <optional>

namespace vl {

// Whether the desktop asks applications for a dark look, from what can be read here:
// GTK_THEME, the GTK 4 and GTK 3 settings files, then the palette the platform theme gave.
struct SystemColorScheme {
    static bool prefersDark(const QPalette& platformPalette);

    // The pieces, for tests: a GTK theme name such as "Adwaita:dark" or "Yaru-dark".
    static bool isDarkThemeName(const QString& name);
    // A settings.ini: true/false when it says, nothing when silent.
    static std::optional<bool> darkFromGtkSettings(const QString& path);
    static bool isDarkPalette(const QPalette& palette);
};

} // namespace vl
