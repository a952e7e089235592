/*
 * Reads the app-wide settings from the shared store on each call, so a change shows at the next
 * read without any cache to refresh. The maker's site and the feedback address bypass the store
 * and come from AppIdentity.
 */
#include "Services/AppSettings.h"

#include "Base/AppIdentity.h"
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"

namespace vl {

bool AppSettings::appFirstRun() {
    return SettingsStore::shared().boolOr(firstRunKey, true);
}

bool AppSettings::appAutoCheckUpdate() {
    return SettingsStore::shared().boolOr(autoCheckUpdateKey, true);
}

AppTheme AppSettings::appTheme() {
    return appThemeFromRaw(SettingsStore::shared().stringOr(themeKey, {}));
}

void AppSettings::setAppTheme(AppTheme theme) {
    // Stored before the post, so an observer that calls appTheme() gets the new theme.
    SettingsStore::shared().setValue(themeKey, rawValue(theme));
    NotificationCenter::shared().post(QStringLiteral("AppThemeChanged"));
}

AppIcon AppSettings::appIcon() {
    const QString name = SettingsStore::shared().stringOr(iconKey, QStringLiteral("AppIcon"));
    for (const AppIcon& icon : AppIcon::allIcons())
        if (icon.assetName == name) return icon;
    return AppIcon::defaultIcon();
}

QString AppSettings::makerSite() {
    return AppIdentity::makerSite();
}

QString AppSettings::feedbackAddress() {
    return AppIdentity::feedbackAddress();
}

} // namespace vl
