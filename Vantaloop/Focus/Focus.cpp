/*
 * Holds the focus feature's settings and ties them to its monitor. The getters read SettingsStore
 * on each call and supply a default of their own, so they give a usable value even before
 * writeDefaults() has run. The same defaults stand in writeDefaults(), so a changed default must
 * be changed in both places. toggleEnabled() writes the switch and then posts the notification
 * named in the constructor.
 */
#include "Focus/Focus.h"

#include "Base/SettingsChecks.h"
#include "Base/SettingsStore.h"
#include "Focus/FocusMonitor.h"

namespace vl {

// The monitor is looked up inside the lambdas, so it is not touched until one of them runs.
Focus::Focus()
    : FeatureSwitch({"focus", false, "FocusConfigChanged", [] { writeDefaults(); },
                     [] { FocusMonitor::shared().start(); }, [] { FocusMonitor::shared().stop(); }}) {}

Focus& Focus::shared() {
    static Focus instance;
    return instance;
}

void Focus::writeDefaults() {
    auto& store = SettingsStore::shared();
    store.setIfMissing("focus", false);
    store.setIfMissing("focusShortcutKey", QVariant::fromValue<quint64>(0xFFFF));
    store.setIfMissing("focusShortcutFlags", QVariant::fromValue<quint64>(~quint64(0)));
    // The grain texture is our own painting, so it is offered everywhere; dot stays the default.
    store.setIfMissing("focusStyle", rawValue(FocusStyle::dot));
    store.setIfMissing("focusColor", rawValue(FocusColor::solid));
    store.setIfMissing("focusOpacity", 0.1);
    store.setIfMissing("focusBlur", 1.0);
    store.setIfMissing("focusAnimation", true);
    store.setIfMissing("focusDuration", 0.4);
    store.setIfMissing("focusTopTransparent", true);
    store.setIfMissing("focusTopTransparentDistance", 60.0);
    store.setIfMissing("focusSystemUI", QVariant::fromValue<qint64>(0));
}

bool Focus::isEnabled() {
    return SettingsStore::shared().boolOr("focus", false);
}

// A stored number above 0xFFFF reads as no shortcut; a plain cast would turn 0x10000 into key 0.
quint16 Focus::shortcutKey() {
    const auto key = SettingsStore::shared().uintValue("focusShortcutKey");
    return key && *key <= 0xFFFF ? quint16(*key) : quint16(0xFFFF);
}

quint64 Focus::shortcutFlags() {
    return SettingsStore::shared().uintOr("focusShortcutFlags", ~quint64(0));
}

FocusStyle Focus::style() {
    return focusStyleFromRaw(SettingsStore::shared().stringOr("focusStyle", {})).value_or(FocusStyle::dot);
}

FocusColor Focus::color() {
    return focusColorFromRaw(SettingsStore::shared().stringOr("focusColor", {})).value_or(FocusColor::solid);
}

double Focus::opacity() {
    return SettingsStore::shared().doubleOr("focusOpacity", 0.1); // the overlay holds it to 0...1
}

double Focus::blur() {
    return SettingsStore::shared().doubleOr("focusBlur", 1.0); // the overlay holds it to 0...1
}

bool Focus::animation() {
    return SettingsStore::shared().boolOr("focusAnimation", true);
}

double Focus::duration() {
    // 0.4 is the default, and 0.3 to 0.9 is the range handed to settingIn().
    return settingIn(SettingsStore::shared(), "focusDuration", 0.4, 0.3, 0.9);
}

bool Focus::topTransparent() {
    return SettingsStore::shared().boolOr("focusTopTransparent", true);
}

double Focus::topTransparentDistance() {
    return settingIn(SettingsStore::shared(), "focusTopTransparentDistance", 60.0, 10, 100);
}

// Falls back in two places: when no number is stored, and when the number matches no value.
FocusSystemUI Focus::systemUI() {
    const auto raw = SettingsStore::shared().intValue("focusSystemUI");
    return raw ? focusSystemUIFromRaw(*raw).value_or(FocusSystemUI::showAll) : FocusSystemUI::showAll;
}

// Only stores the value; like setColor() and unlike toggleEnabled(), it does not post
// FocusConfigChanged itself.
void Focus::setStyle(FocusStyle style) {
    SettingsStore::shared().setValue("focusStyle", rawValue(style));
}

void Focus::setColor(FocusColor color) {
    SettingsStore::shared().setValue("focusColor", rawValue(color));
}

void Focus::toggleEnabled() {
    // Stored before the post, so a receiver that reads isEnabled() sees the new value.
    SettingsStore::shared().setValue("focus", !isEnabled());
    NotificationCenter::shared().post("FocusConfigChanged");
}

} // namespace vl
