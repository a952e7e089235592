/*
 * Turns stored launcher settings into the values the launcher draws with. fromDefaults reads the
 * store afresh and fills in defaults and contrast colours; the background's opacity and blur stay
 * unclamped in the theme until the drawn... methods limit them. The picture's opacity and blur are
 * not part of the theme and are read at each call.
 */
#include "Launcher/Appearance/LauncherTheme.h"

#include "Base/SettingsStore.h"
#include "Launcher/Data/LauncherSettings.h"

#include <algorithm>
#include <cmath>

namespace vl {

namespace {

SettingsStore& store() {
    return SettingsStore::shared();
}

// A number in its setting's range, or 0 when absent or of another type, as every theme reader
// expects.
double number(const QString& key) {
    return storedLauncherNumber(key);
}

double clampedOrZero(double value, double upper) {
    // std::clamp would hand a NaN through; infinities become 0 as well, not the upper bound.
    return std::isfinite(value) ? std::clamp(value, 0.0, upper) : 0.0;
}

} // namespace

// A stored 10.4 reads as 0.4, and a stored 10 as a chosen 0.
double readOffsetSetting(const QString& key) {
    return number(key) - kLauncherSettingOffset;
}

void writeOffsetSetting(const QString& key, double value) {
    store().setValue(key, value + kLauncherSettingOffset);
}

LauncherTheme LauncherTheme::fromDefaults() {
    // One contrast colour, taken from the background, serves each automatic colour below.
    const QColor contrast = contrastColor(readBackgroundColor());
    LauncherTheme theme;
    const double textSize = number("launcherTextSize");
    // 0 stands for absent here, so it gets the default size; panelWidth below has no such fallback
    // and stays 0.
    theme.textSize = textSize == 0 ? 12 : textSize;
    theme.linkTextColor = resolveLinkTextColor();
    theme.linkBackgroundColor = readAutoLinkBackgroundColor() ? contrast : readLinkBackgroundColor();
    theme.linkBackgroundOpacity = readLinkOpacity();
    const double iconSize = number("launcherLinkIconSize");
    theme.linkIconSize = iconSize == 0 ? 100 : iconSize;
    theme.panelTextColor = readAutoPanelTextColor() ? contrast : readPanelTextColor();
    theme.panelBackgroundColor = readAutoPanelBackgroundColor() ? contrast : readPanelBackgroundColor();
    const double panelOpacity = readOffsetSetting("launcherPanelOpacity");
    // An absent key gives -10 and so 0; a value of 0.9 is cut to 0.8.
    theme.panelBackgroundOpacity = panelOpacity <= 0 ? 0 : std::min(panelOpacity, 0.8);
    theme.panelWidth = number("launcherPanelWidth");
    theme.panelStretch = store().boolOr("launcherPanelStretch", false);
    theme.panelTextBold = store().boolOr("launcherPanelTextBold", false);
    theme.backgroundColor = readBackgroundColor();
    theme.backgroundColorOpacity = readOffsetSetting("launcherBackgroundColorOpacity");
    theme.backgroundBlur = readOffsetSetting("launcherBackgroundBlur");
    return theme;
}

double LauncherTheme::drawnBackgroundOpacity() const {
    return clampedOrZero(backgroundColorOpacity, 1);
}

double LauncherTheme::drawnBackgroundBlur() const {
    return clampedOrZero(backgroundBlur, 1);
}

double drawnBackgroundImageOpacity() {
    return clampedOrZero(readOffsetSetting("launcherBackgroundImageOpacity"), 1);
}

double drawnBackgroundImageBlur() {
    // The blur is a radius, not a fraction: 65 is drawn as 50.
    return clampedOrZero(readOffsetSetting("launcherBackgroundImageBlur"), 50);
}

} // namespace vl
