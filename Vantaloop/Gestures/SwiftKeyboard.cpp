/*
 * Keeps the keyboard gestures' settings and hands them out as typed values. The constructor gives
 * the base class the enable key, the notification name and the callbacks that write defaults and
 * start or stop the monitor. The static getters read the settings store on each call, so they hold
 * no copy that could go stale. Defaults are written key by key, each check seeing what the earlier
 * ones stored, which makes their order matter.
 */
#include "Gestures/SwiftKeyboard.h"

#include "Base/SettingsChecks.h"
#include "Base/SettingsStore.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftKeyboardMonitor.h"

#include <QMetaType>

#include <utility>

namespace vl {

namespace {
const QString enableKey = QStringLiteral("swiftKeyboard");
const QString detectionKey = QStringLiteral("swiftKeyboardDetection");
const QString maximizeModeKey = QStringLiteral("swiftKeyboardMaximizeMode");
const QString closeModeKey = QStringLiteral("swiftKeyboardCloseMode");

// Registration order (slide before focus) with the defaults of a fresh installation.
constexpr std::pair<SwiftKeyboardAction, SwiftShortcut> kDefaults[] = {
    {SwiftKeyboardAction::minimize, SwiftShortcut::disabled},
    {SwiftKeyboardAction::restore, SwiftShortcut::disabled},
    {SwiftKeyboardAction::maximize, SwiftShortcut::disabled},
    {SwiftKeyboardAction::close, SwiftShortcut::disabled},
    {SwiftKeyboardAction::launcher, SwiftShortcut::command},
    {SwiftKeyboardAction::space, SwiftShortcut::control},
    {SwiftKeyboardAction::slide, SwiftShortcut::disabled},
    {SwiftKeyboardAction::focus, SwiftShortcut::option},
    {SwiftKeyboardAction::switcher, SwiftShortcut::disabled},
};

// A stored Bool or number reads as its text, so it counts as present.
bool holdsText(const QString& key) {
    // The numeric and Bool types count because writeDefaults itself stores a Bool and a Double.
    // With a text-only test, a user's stored false for the enable key would be replaced by true.
    const QVariant value = SettingsStore::shared().value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

void setTextIfAbsent(const QString& key, const QVariant& value) {
    if (!holdsText(key)) SettingsStore::shared().setValue(key, value);
}
} // namespace

// The start callback registers the key listener and then calls configChanged, because start alone
// does not fill the monitor's map of link shortcuts. Without that second call, links would stay
// unknown until the next change notification.
SwiftKeyboard::SwiftKeyboard(SwiftKeyboardMonitor& monitor)
    : FeatureSwitch({enableKey, false, QStringLiteral("SwiftKeyboardConfigChanged"),
                     &SwiftKeyboard::writeDefaults,
                     [&monitor] {
                         monitor.start();
                         monitor.configChanged();
                     },
                     [&monitor] { monitor.stop(); }}) {}

SwiftKeyboard& SwiftKeyboard::shared() {
    static SwiftKeyboard instance(SwiftKeyboardMonitor::shared());
    return instance;
}

bool SwiftKeyboard::isEnabled() {
    return SettingsStore::shared().boolOr(enableKey, false);
}

void SwiftKeyboard::writeDefaults() {
    setTextIfAbsent(enableKey, true);
    setTextIfAbsent(detectionKey, 0.5);
    // Each registration reads the store again, so an action sees the modifiers that earlier
    // entries have just received.
    for (const auto& [action, fallback] : kDefaults)
        registerDefaultShortcut(action, fallback);
    setTextIfAbsent(maximizeModeKey, rawValue(SwiftMaximizeMode::max));
    setTextIfAbsent(closeModeKey, rawValue(SwiftCloseMode::standard));
}

// Settles one missing key in three steps: a disabled default is written at once, a modifier held
// by another action or by a link becomes disabled, and otherwise the default is stored. For
// example, if restore already holds control, space is registered as disabled and its user's choice
// for restore stays intact.
void SwiftKeyboard::registerDefaultShortcut(SwiftKeyboardAction action, SwiftShortcut fallback) {
    const QString key = settingsKey(action);
    if (holdsText(key)) return;
    auto& store = SettingsStore::shared();
    const QString disabled = rawValue(SwiftShortcut::disabled);
    // Any number of actions may be disabled together, so this default needs no search for a
    // conflict.
    if (fallback == SwiftShortcut::disabled) {
        store.setValue(key, disabled);
        return;
    }
    for (SwiftKeyboardAction other : kSwiftKeyboardActions) {
        if (other != action && shortcut(other) == fallback) {
            store.setValue(key, disabled);
            return;
        }
    }
    const QString text = rawValue(fallback);
    // Links are compared by their stored text, which is why the fallback is turned into its raw
    // form first.
    for (const QString& linkText : gesture::keyboardLinks()) {
        if (linkText == text) {
            store.setValue(key, disabled);
            return;
        }
    }
    store.setValue(key, text);
}

// Disabled and unrecognised text both come back empty. Callers can therefore compare the result
// with a modifier directly, and two disabled actions do not count as a conflict.
std::optional<SwiftShortcut> SwiftKeyboard::shortcut(SwiftKeyboardAction action) {
    const auto text = SettingsStore::shared().stringValue(settingsKey(action));
    if (!text) return std::nullopt;
    const auto value = swiftShortcutFromRaw(*text);
    if (value == SwiftShortcut::disabled) return std::nullopt;
    return value;
}

SwiftMaximizeMode SwiftKeyboard::maximizeMode() {
    const auto text = SettingsStore::shared().stringValue(maximizeModeKey);
    return text && *text == rawValue(SwiftMaximizeMode::full) ? SwiftMaximizeMode::full
                                                              : SwiftMaximizeMode::max;
}

SwiftCloseMode SwiftKeyboard::closeMode() {
    const auto text = SettingsStore::shared().stringValue(closeModeKey);
    // Both a missing key and a text that matches no mode end at standard.
    return text ? swiftCloseModeFromRaw(*text).value_or(SwiftCloseMode::standard) : SwiftCloseMode::standard;
}

void SwiftKeyboard::setCloseMode(SwiftCloseMode mode) {
    SettingsStore::shared().setValue(closeModeKey, rawValue(mode));
}

double SwiftKeyboard::detection() {
    return settingIn(SettingsStore::shared(), detectionKey, 0, 0.3, 1.0); // the settings slider's range
}

void SwiftKeyboard::handleOtherKeyDown(double) {
    // The double-tap detector records the key here once it exists.
}

} // namespace vl
