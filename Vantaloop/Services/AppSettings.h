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

    static bool appFirstRun();        // true when absent
    static bool appAutoCheckUpdate(); // true when absent
    static AppTheme appTheme();       // system when absent or unknown
    // Writes the raw text, then posts "AppThemeChanged".
    static void setAppTheme(AppTheme theme);
    static AppIcon appIcon(); // the default icon when absent or unknown
    // The maker's web site ("https://host") as the build names it; empty when it names none.
    // Only the build decides: a value left in the settings file by an earlier version is ignored.
    static QString makerSite();
    // Whether updates can be checked at all: the build has an update site.
    static bool hasUpdateSite() { return !makerSite().isEmpty(); }
    static QString feedbackAddress(); // the build's; empty when none
};

} // namespace vl
