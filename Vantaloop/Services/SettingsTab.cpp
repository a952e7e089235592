/*
 * Maps the settings tabs to their stored value, title and symbol, and a stored value back to its
 * tab. Each function tests for the about tab alone, so a tab added later would pass as general.
 */
#include "Services/SettingsTab.h"

#include "Base/Localization.h"

namespace vl {

QString rawValue(SettingsTab tab) {
    return tab == SettingsTab::about ? QStringLiteral("about") : QStringLiteral("general");
}

QString title(SettingsTab tab) {
    return tab == SettingsTab::about ? localized("vantaloop.struct.settings.tab.about")
                                     : localized("vantaloop.struct.settings.tab.general");
}

QString symbolName(SettingsTab tab) {
    return tab == SettingsTab::about ? QStringLiteral("info.circle") : QStringLiteral("gearshape");
}

SettingsTab settingsTabFromRaw(const QString& raw) {
    return raw == QLatin1String("about") ? SettingsTab::about : SettingsTab::general;
}

} // namespace vl
