/*
 * Loads the launcher settings from the store into one value object and defines when two colours
 * count as the same setting. LauncherSettingModel calls read at construction and on reload, then
 * compares later edits with the result.
 */
#include "Launcher/Appearance/LauncherSettingState.h"

#include "Base/SettingsStore.h"
#include "Launcher/Appearance/LauncherTheme.h"
#include "Launcher/Data/LauncherSettings.h"

namespace vl {

LauncherSettingState LauncherSettingState::read() {
    auto& store = SettingsStore::shared();
    LauncherSettingState s;
    s.launcher = isLauncherEnabled();
    const double textSize = storedLauncherNumber("launcherTextSize");
    // A stored size of 0 is treated as not set and becomes 12; other sizes are kept.
    s.textSize = textSize == 0 ? 12 : textSize;
    s.tabKey = readTabKeyType();
    s.searchScope = readSearchScope();
    s.backgroundColor = readBackgroundColor();
    // The offset settings go through one shared reader, to match the offset added when they are
    // written.
    s.backgroundColorOpacity = readOffsetSetting("launcherBackgroundColorOpacity");
    s.backgroundBlur = readOffsetSetting("launcherBackgroundBlur");
    s.imageOpacity = readOffsetSetting("launcherBackgroundImageOpacity");
    s.imageBlur = readOffsetSetting("launcherBackgroundImageBlur");
    s.textColor = readLinkTextColor();
    s.autoTextColor = store.boolOr("launcherAutoLinkTextColor", false);
    s.linkBackgroundColor = readLinkBackgroundColor();
    s.autoLinkBackgroundColor = readAutoLinkBackgroundColor();
    s.linkOpacity = readLinkOpacity();
    s.panelColor = readPanelBackgroundColor();
    s.autoPanelColor = readAutoPanelBackgroundColor();
    s.panelColorOpacity = readOffsetSetting("launcherPanelOpacity");
    s.panelWidth = storedLauncherNumber("launcherPanelWidth");
    s.titleBackgroundStretch = store.boolOr("launcherPanelStretch", false);
    s.titleTextBold = store.boolOr("launcherPanelTextBold", false);
    s.linkIconSize = readLinkIconSize();
    s.showThumbnails = readLinkThumbnails();
    s.multiLineLinkNames = readLinkMultiLine();
    s.panelTextColor = readPanelTextColor();
    s.autoPanelTextColor = readAutoPanelTextColor();
    // Starting from the loaded values means that saving the same colour or opacity again writes
    // nothing.
    s.lastBackgroundColor = s.backgroundColor;
    s.lastBackgroundColorOpacity = s.backgroundColorOpacity;
    return s;
}

bool sameStoredColor(const QColor& a, const QColor& b) {
    // QColor's own comparison also tells colour models apart, so equal RGB and HSV colours would
    // differ.
    return colorToRGBString(a) == colorToRGBString(b);
}

} // namespace vl
