#pragma once

#include "Services/AppIcon.h"
#include "Services/AppTheme.h"

#include <QString>

namespace vl {

// The settings of the app as a whole. No defaults are registered: each getter applies its
// own fallback when the key is absent or holds another type.
struct AppSettings {
    static inline const QString firstRunKey = QStringLiteral("appFirstRun");
    static inline const QString autoCheckUpdateKey = QStringLiteral("appAutoCheckUpdate");
    static inline const QString themeKey = QStringLiteral("appTheme");
    static inline const QString iconKey = QStringLiteral("appIcon");
    // Base address of the maker's web site ("https://host"), set when the app is built; a
    // value stored under this key takes its place (kept from earlier versions).
    static inline const QString makerSiteKey = QStringLiteral("appMakerSite");

    static bool appFirstRun();        // true when absent
    static bool appAutoCheckUpdate(); // true when absent
    static AppTheme appTheme();       // system when absent or unknown
    // Writes the raw text, then posts "AppThemeChanged".
    static void setAppTheme(AppTheme theme);
    static AppIcon appIcon();   // the default icon when absent or unknown
    static QString makerSite(); // empty when neither the build nor the settings name one
    // Whether updates can be checked at all: the build has an update site.
    static bool hasUpdateSite() { return !makerSite().isEmpty(); }
    static inline const QString feedbackAddressKey = QStringLiteral("appFeedbackAddress");
    static QString feedbackAddress(); // the stored value, else the build's; empty when none
};

} // namespace vl
