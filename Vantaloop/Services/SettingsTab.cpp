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

} // namespace vl
