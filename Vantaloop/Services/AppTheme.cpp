/*
 * Converts the theme to its stored text and back, and to its localized title. rawValue() and
 * appThemeFromRaw() must stay in step: a text that only one of them knows would read back as
 * system.
 */
#include "Services/AppTheme.h"

#include "Base/Localization.h"

namespace vl {

QString rawValue(AppTheme theme) {
    switch (theme) {
    case AppTheme::light:
        return QStringLiteral("light");
    case AppTheme::dark:
        return QStringLiteral("dark");
    // With no default label, compilers can warn when a new theme lacks a case.
    case AppTheme::system:
        break;
    }
    return QStringLiteral("system");
}

AppTheme appThemeFromRaw(const QString& raw) {
    if (raw == QLatin1String("light")) return AppTheme::light;
    if (raw == QLatin1String("dark")) return AppTheme::dark;
    return AppTheme::system;
}

QString title(AppTheme theme) {
    switch (theme) {
    case AppTheme::light:
        return localized("vantaloop.config.theme.light");
    case AppTheme::dark:
        return localized("vantaloop.config.theme.dark");
    case AppTheme::system:
        break;
    }
    return localized("vantaloop.config.theme.system");
}

} // namespace vl
