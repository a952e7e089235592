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
    // Base address of the maker's web site ("https://host"); empty means nothing is fetched.
    static inline const QString makerSiteKey = QStringLiteral("appMakerSite");

    static bool appFirstRun();        // true when absent
    static bool appAutoCheckUpdate(); // true when absent
    static AppTheme appTheme();       // system when absent or unknown
    // Writes the raw text, then posts "AppThemeChanged".
    static void setAppTheme(AppTheme theme);
    static AppIcon appIcon();   // the default icon when absent or unknown
    static QString makerSite(); // empty when absent
    static inline const QString feedbackAddressKey = QStringLiteral("appFeedbackAddress");
    static QString feedbackAddress(); // empty when absent
};

} // namespace vl
