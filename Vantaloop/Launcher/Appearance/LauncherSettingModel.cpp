/*
 * Holds the launcher settings in memory and carries each accepted change to the settings store, to
 * notification listeners and to the settings page. A setter first drops values that change
 * nothing, then updates the state, writes the key, posts a notification and finally emits changed.
 * Writing before posting lets a listener that reads the store find the new value. The background
 * colour and opacity also keep a last saved value, because what the page shows may run ahead of
 * what is stored.
 */
#include "Launcher/Appearance/LauncherSettingModel.h"

#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Launcher/Appearance/LauncherTheme.h"
#include "Launcher/Data/LauncherSettings.h"

#include <cmath>

namespace vl {

namespace {

const QString themeChanged = QStringLiteral("LauncherThemeChanged");

void write(const QString& key, const QVariant& value) {
    SettingsStore::shared().setValue(key, value);
}

void post(const QString& name) {
    NotificationCenter::shared().post(name);
}

} // namespace

LauncherSettingModel::LauncherSettingModel(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)), state_(LauncherSettingState::read()) {}

// Posts no notification, since the values come from the store. The page is refreshed before the
// launcher may be shown.
void LauncherSettingModel::reloadValues() {
    state_ = LauncherSettingState::read();
    emit changed();
    // Without an isLauncherShown hook the launcher counts as not shown, so showLauncher runs on
    // each reload while the setting is on.
    const bool shown = hooks_.isLauncherShown && hooks_.isLauncherShown();
    if (state_.launcher && !shown && hooks_.showLauncher) hooks_.showLauncher();
}

// The state and the key are updated before the hooks run, so code called from a hook already sees
// the new setting.
void LauncherSettingModel::setLauncherEnabled(bool on) {
    if (on == state_.launcher) return;
    state_.launcher = on;
    write("launcher", on);
    if (on && hooks_.showLauncher) hooks_.showLauncher();
    if (!on && hooks_.hideLauncher) hooks_.hideLauncher();
    post("LauncherConfigChanged");
    emit changed();
}

// `value` is what the state and the page use, `stored` is what goes under the key. They differ for
// settings kept with an offset: an image opacity of 0.5 stays 0.5 in the state but is written as
// 0.5 + kLauncherSettingOffset.
void LauncherSettingModel::setNumber(double LauncherSettingState::*field, const QString& key, double value,
                                     double stored, const QString& notification) {
    // NaN never equals anything, so the equality test alone would let it through to the store
    // every time.
    if (!std::isfinite(value) || state_.*field == value) return;
    state_.*field = value;
    write(key, stored);
    post(notification);
    emit changed();
}

void LauncherSettingModel::setFlag(bool LauncherSettingState::*field, const QString& key, bool on,
                                   const QString& notification) {
    if (state_.*field == on) return;
    state_.*field = on;
    write(key, on);
    post(notification);
    emit changed();
}

void LauncherSettingModel::setColor(QColor LauncherSettingState::*field, const QString& key,
                                    const QColor& colour) {
    // Compares the colours as they would be written, so a difference that the stored text cannot
    // express causes no write.
    if (!colour.isValid() || sameStoredColor(state_.*field, colour)) return;
    state_.*field = colour;
    write(key, colorToRGBString(colour));
    post(themeChanged);
    emit changed();
}

// Switches one colour between automatic and custom. Flag and colour are both written before the
// single notification, so listeners do not meet the new flag with the old colour.
void LauncherSettingModel::setAutoColor(bool LauncherSettingState::*flag, QColor LauncherSettingState::*field,
                                        const QString& flagKey, const QString& colourKey, bool on) {
    if (state_.*flag == on) return;
    state_.*flag = on;
    write(flagKey, on);
    // Either way the colour starts from the background's contrast colour; a custom colour
    // chosen earlier is not brought back.
    state_.*field = contrastColor(state_.backgroundColor);
    write(colourKey, colorToRGBString(state_.*field));
    post(themeChanged);
    emit changed();
}

void LauncherSettingModel::setTextSize(double size) {
    setNumber(&LauncherSettingState::textSize, "launcherTextSize", size, size, themeChanged);
}

void LauncherSettingModel::setTabKey(TabKeyType type) {
    if (type == state_.tabKey) return;
    state_.tabKey = type;
    // The enumerator's integer is stored, so renumbering TabKeyType would change what saved
    // settings mean. The same goes for SearchScope below.
    write("launcherTabKey", int(type));
    post("LauncherTabKeyChanged");
    emit changed();
}

void LauncherSettingModel::setSearchScope(SearchScope scope) {
    if (scope == state_.searchScope) return;
    state_.searchScope = scope;
    write("launcherSearchScope", int(scope));
    post("LauncherSearchScopeChanged");
    emit changed();
}

// Leaves lastBackgroundColor alone on purpose of the later save: after showing red over a saved
// white, saveColor(red) still finds a difference from white and writes it.
void LauncherSettingModel::showBackgroundColor(const QColor& colour) {
    if (!colour.isValid() || sameStoredColor(state_.backgroundColor, colour)) return;
    state_.backgroundColor = colour;
    emit changed();
}

void LauncherSettingModel::saveColor(const QColor& colour) {
    if (!colour.isValid()) return;
    state_.backgroundColor = colour;
    // The comparison is with the last saved colour, not the shown one. If they match, only the
    // page needs refreshing, for instance when a shown colour is taken back.
    if (sameStoredColor(colour, state_.lastBackgroundColor)) {
        emit changed();
        return;
    }
    state_.lastBackgroundColor = colour;
    write("launcherBackgroundColor", colorToRGBString(colour));
    const QColor contrast = contrastColor(colour);
    // Pairs each automatic flag with the colour it governs and that colour's key. The keys must
    // match those used by the single colour setters, or the two paths would write to different
    // places.
    const struct {
        bool LauncherSettingState::*flag;
        QColor LauncherSettingState::*field;
        const char* key;
    } followers[] = {
        {&LauncherSettingState::autoTextColor, &LauncherSettingState::textColor, "launcherLinkTextColor"},
        {&LauncherSettingState::autoLinkBackgroundColor, &LauncherSettingState::linkBackgroundColor,
         "launcherLinkBackgroundColor"},
        {&LauncherSettingState::autoPanelTextColor, &LauncherSettingState::panelTextColor,
         "launcherPanelTextColor"},
        {&LauncherSettingState::autoPanelColor, &LauncherSettingState::panelColor,
         "launcherPanelBackgroundColor"},
    };
    for (const auto& follower : followers) {
        // Custom colours are left as they are; only those set to automatic take the new contrast
        // colour.
        if (!(state_.*follower.flag)) continue;
        state_.*follower.field = contrast;
        write(follower.key, colorToRGBString(contrast));
    }
    post(themeChanged);
    emit changed();
}

void LauncherSettingModel::saveBackgroundColorOpacity(double opacity) {
    if (!std::isfinite(opacity)) return;
    state_.backgroundColorOpacity = opacity;
    // Measured from the last saved opacity, so small steps add up. From 0.5, a move to 0.5006 only
    // refreshes the page, but a further move to 0.5012 is 0.0012 away and gets written.
    if (std::abs(opacity - state_.lastBackgroundColorOpacity) <= 0.001) {
        emit changed();
        return;
    }
    state_.lastBackgroundColorOpacity = opacity;
    // Takes the plain opacity, whereas the setters that go through setNumber add the offset
    // themselves.
    writeOffsetSetting("launcherBackgroundColorOpacity", opacity);
    post(themeChanged);
    emit changed();
}

void LauncherSettingModel::setBackgroundBlur(double blur) {
    setNumber(&LauncherSettingState::backgroundBlur, "launcherBackgroundBlur", blur,
              blur + kLauncherSettingOffset, themeChanged);
}

void LauncherSettingModel::setImageOpacity(double opacity) {
    setNumber(&LauncherSettingState::imageOpacity, "launcherBackgroundImageOpacity", opacity,
              opacity + kLauncherSettingOffset, themeChanged);
}

void LauncherSettingModel::setImageBlur(double blur) {
    setNumber(&LauncherSettingState::imageBlur, "launcherBackgroundImageBlur", blur,
              blur + kLauncherSettingOffset, themeChanged);
}

void LauncherSettingModel::setLinkIconSize(double size) {
    setNumber(&LauncherSettingState::linkIconSize, "launcherLinkIconSize", size, size, themeChanged);
}

// The state's textColor is the colour of link names, as its key shows; panel titles have
// panelTextColor.
void LauncherSettingModel::setTextColor(const QColor& colour) {
    setColor(&LauncherSettingState::textColor, "launcherLinkTextColor", colour);
}

void LauncherSettingModel::setAutoTextColor(bool on) {
    setAutoColor(&LauncherSettingState::autoTextColor, &LauncherSettingState::textColor,
                 "launcherAutoLinkTextColor", "launcherLinkTextColor", on);
}

void LauncherSettingModel::setLinkBackgroundColor(const QColor& colour) {
    setColor(&LauncherSettingState::linkBackgroundColor, "launcherLinkBackgroundColor", colour);
}

void LauncherSettingModel::setAutoLinkBackgroundColor(bool on) {
    setAutoColor(&LauncherSettingState::autoLinkBackgroundColor, &LauncherSettingState::linkBackgroundColor,
                 "launcherAutoLinkBackgroundColor", "launcherLinkBackgroundColor", on);
}

// Written without the offset, unlike the panel opacity, and read back by its own reader,
// readLinkOpacity. Adding the offset here would need a matching change there.
void LauncherSettingModel::setLinkOpacity(double opacity) {
    setNumber(&LauncherSettingState::linkOpacity, "launcherLinkOpacity", opacity, opacity, themeChanged);
}

void LauncherSettingModel::setShowThumbnails(bool on) {
    setFlag(&LauncherSettingState::showThumbnails, "launcherLinkThumbnails", on, "LauncherThumbnailsChanged");
}

void LauncherSettingModel::setMultiLineLinkNames(bool on) {
    setFlag(&LauncherSettingState::multiLineLinkNames, "launcherLinkMultiLine", on, themeChanged);
}

// Does not use setNumber because a width change posts two notifications, and setNumber posts one.
void LauncherSettingModel::setPanelWidth(double width) {
    if (!std::isfinite(width) || width == state_.panelWidth) return;
    state_.panelWidth = width;
    write("launcherPanelWidth", width);
    post("LauncherPanelWidthChanged");
    post(themeChanged);
    emit changed();
}

void LauncherSettingModel::setPanelTextColor(const QColor& colour) {
    setColor(&LauncherSettingState::panelTextColor, "launcherPanelTextColor", colour);
}

void LauncherSettingModel::setAutoPanelTextColor(bool on) {
    setAutoColor(&LauncherSettingState::autoPanelTextColor, &LauncherSettingState::panelTextColor,
                 "launcherAutoPanelTextColor", "launcherPanelTextColor", on);
}

void LauncherSettingModel::setPanelColor(const QColor& colour) {
    setColor(&LauncherSettingState::panelColor, "launcherPanelBackgroundColor", colour);
}

void LauncherSettingModel::setAutoPanelColor(bool on) {
    setAutoColor(&LauncherSettingState::autoPanelColor, &LauncherSettingState::panelColor,
                 "launcherAutoPanelBackgroundColor", "launcherPanelBackgroundColor", on);
}

// The offset added here belongs with readOffsetSetting, which LauncherSettingState::read uses for
// this key.
void LauncherSettingModel::setPanelColorOpacity(double opacity) {
    setNumber(&LauncherSettingState::panelColorOpacity, "launcherPanelOpacity", opacity,
              opacity + kLauncherSettingOffset, themeChanged);
}

void LauncherSettingModel::setTitleBackgroundStretch(bool on) {
    setFlag(&LauncherSettingState::titleBackgroundStretch, "launcherPanelStretch", on, themeChanged);
}

void LauncherSettingModel::setTitleTextBold(bool on) {
    setFlag(&LauncherSettingState::titleTextBold, "launcherPanelTextBold", on, themeChanged);
}

} // namespace vl
