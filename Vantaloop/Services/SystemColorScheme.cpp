/*
 * Decides between dark and light by asking sources in turn until one answers: Qt's own colour
 * scheme, the GTK_THEME variable, the GTK settings files and last the given palette. The palette
 * always gives an answer, so prefersDark() needs no unknown result.
 */
#include "Services/SystemColorScheme.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleHints>

#include <optional>

namespace vl {

// Only the ending counts, in any case: "Adwaita:dark" and "Yaru-Dark" are dark, but "Darkness" is
// not.
bool SystemColorScheme::isDarkThemeName(const QString& name) {
    const QString lower = name.trimmed().toLower();
    return lower.endsWith(QLatin1String(":dark")) || lower.endsWith(QLatin1String("-dark")) ||
           lower.endsWith(QLatin1String("_dark"));
}

std::optional<bool> SystemColorScheme::darkFromGtkSettings(const QString& path) {
    if (!QFileInfo::exists(path)) return std::nullopt;
    QSettings ini(path, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Settings"));
    const QVariant prefer = ini.value(QStringLiteral("gtk-application-prefer-dark-theme"));
    if (prefer.isValid()) {
        const QString text = prefer.toString().trimmed().toLower();
        // Only a true value settles it at once. With "0" and the theme "Adwaita-dark" the name
        // still makes it dark; with "0" and no theme name the answer is light.
        if (text == "1" || text == "true") return true;
    }
    const QVariant theme = ini.value(QStringLiteral("gtk-theme-name"));
    if (theme.isValid()) return isDarkThemeName(theme.toString());
    if (prefer.isValid()) return false;
    return std::nullopt;
}

bool SystemColorScheme::isDarkPalette(const QPalette& palette) {
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

bool SystemColorScheme::prefersDark(const QPalette& platformPalette) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    if (const auto scheme = QGuiApplication::styleHints()->colorScheme(); scheme != Qt::ColorScheme::Unknown)
        return scheme == Qt::ColorScheme::Dark;
#endif
    const QString gtkTheme = qEnvironmentVariable("GTK_THEME");
    // A variable that is set decides both ways: "Adwaita" means light, and the files are not read.
    if (!gtkTheme.isEmpty()) return isDarkThemeName(gtkTheme);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The test is whether the file gave an answer, so a light result from GTK 4 also ends the
    // search before GTK 3.
    for (const char* version : {"gtk-4.0", "gtk-3.0"})
        if (const auto dark = darkFromGtkSettings(config + "/" + version + "/settings.ini")) return *dark;
    return isDarkPalette(platformPalette);
}

} // namespace vl
