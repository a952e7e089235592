/*
 * Turns the stored mouse-gesture settings into typed values and ties the right-button monitor to
 * the feature's on/off state. Construction hands FeatureSwitch the enable key, the notification
 * name, writeDefaults and the two monitor callbacks. The gesture and mode getters convert stored
 * text and fall back to a default when it is absent or unknown. One table, indexed by action
 * number, supplies both the keys and the default gestures, so reading and the first write agree.
 */
#include "Gestures/SwiftMouse.h"

#include "Base/SettingsChecks.h"
#include "Base/SettingsStore.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftMouseMonitor.h"

#include <QMetaType>

namespace vl {

namespace {
const QString mouseEnableKey = QStringLiteral("swiftMouse");
const QString distanceKey = QStringLiteral("swiftMouseDistance");
const QString opacityKey = QStringLiteral("swiftMousePathOpacity");
const QString mouseMaximizeModeKey = QStringLiteral("swiftMouseMaximizeMode");
const QString mouseCloseModeKey = QStringLiteral("swiftMouseCloseMode");

struct MouseActionInfo {
    const char* key;
    SwiftMouseGesture fallback;
};

// In action-number order, the order in which the defaults are written.
constexpr MouseActionInfo kActions[] = {
    {"swiftMouseMinimize", SwiftMouseGesture::down},  {"swiftMouseRestore", SwiftMouseGesture::none},
    {"swiftMouseMaximize", SwiftMouseGesture::right}, {"swiftMouseClose", SwiftMouseGesture::rightDown},
    {"swiftMouseLauncher", SwiftMouseGesture::left},  {"swiftMouseSpace", SwiftMouseGesture::leftDown},
    {"swiftMouseFocus", SwiftMouseGesture::none},     {"swiftMouseSlide", SwiftMouseGesture::none},
    {"swiftMouseSwitcher", SwiftMouseGesture::up},
};

// A stored Bool or number counts as a value, so a key written once keeps it.
bool hasValue(const QString& key) {
    return SettingsStore::shared().value(key).isValid();
}

void setIfAbsent(const QString& key, const QVariant& value) {
    if (!hasValue(key)) SettingsStore::shared().setValue(key, value);
}
} // namespace

// The callbacks hold a reference to the monitor, so it must outlive this object.
SwiftMouse::SwiftMouse(SwiftMouseMonitor& monitor)
    : FeatureSwitch({mouseEnableKey, false, QStringLiteral("SwiftMouseConfigChanged"),
                     &SwiftMouse::writeDefaults, [&monitor] { monitor.start(); },
                     [&monitor] {
                         monitor.reset();
                         monitor.stop();
                     }}) {}

SwiftMouse& SwiftMouse::shared() {
    static SwiftMouse instance(SwiftMouseMonitor::shared());
    return instance;
}

bool SwiftMouse::isEnabled() {
    return SettingsStore::shared().boolOr(mouseEnableKey, false);
}

// The action's number is the table index, so the rows must keep the enum's order and a new action
// needs a row.
QString SwiftMouse::settingsKey(SwiftKeyboardAction action) {
    return QString::fromLatin1(kActions[std::size_t(action)].key);
}

SwiftMouseGesture SwiftMouse::defaultGesture(SwiftKeyboardAction action) {
    return kActions[std::size_t(action)].fallback;
}

// Unrecognised text yields the default but stays in the store, and because the key exists
// writeDefaults leaves it alone too.
SwiftMouseGesture SwiftMouse::gesture(SwiftKeyboardAction action) {
    const auto text = SettingsStore::shared().stringValue(settingsKey(action));
    const auto value = text ? swiftMouseGestureFromRaw(*text) : std::nullopt;
    return value.value_or(defaultGesture(action));
}

void SwiftMouse::writeDefaults() {
    setIfAbsent(mouseEnableKey, true);
    setIfAbsent(distanceKey, 20.1);
    setIfAbsent(opacityKey, 0.85);
    for (SwiftKeyboardAction action : kSwiftKeyboardActions)
        registerDefaultGesture(action, defaultGesture(action));
    setIfAbsent(mouseMaximizeModeKey, rawValue(SwiftMaximizeMode::max));
    setIfAbsent(mouseCloseModeKey, rawValue(SwiftCloseMode::standard));
}

// Settles a missing key once, with the fallback or with none. Later calls find the key and return,
// so an action that lost its default to another does not regain it when that gesture becomes free.
void SwiftMouse::registerDefaultGesture(SwiftKeyboardAction action, SwiftMouseGesture fallback) {
    const QString key = settingsKey(action);
    if (hasValue(key)) return;
    auto& store = SettingsStore::shared();
    const QString none = rawValue(SwiftMouseGesture::none);
    if (fallback == SwiftMouseGesture::none) {
        store.setValue(key, none);
        return;
    }
    for (SwiftKeyboardAction other : kSwiftKeyboardActions) {
        // For a key not yet written gesture() answers with that action's default, so actions later
        // in the order count as holders too. Example: with restore stored as down and minimize
        // missing, minimize is stored as none.
        if (other != action && gesture(other) == fallback) {
            store.setValue(key, none);
            return;
        }
    }
    const QString text = rawValue(fallback);
    for (const QString& linkText : gesture::mouseLinks()) {
        if (linkText == text) {
            store.setValue(key, none);
            return;
        }
    }
    store.setValue(key, text);
}

SwiftMaximizeMode SwiftMouse::maximizeMode() {
    const auto text = SettingsStore::shared().stringValue(mouseMaximizeModeKey);
    return text && *text == rawValue(SwiftMaximizeMode::full) ? SwiftMaximizeMode::full
                                                              : SwiftMaximizeMode::max;
}

void SwiftMouse::setMaximizeMode(SwiftMaximizeMode mode) {
    SettingsStore::shared().setValue(mouseMaximizeModeKey, rawValue(mode));
}

// Missing text and unknown text both end in standard, so neither can select direct or force.
SwiftCloseMode SwiftMouse::closeMode() {
    const auto text = SettingsStore::shared().stringValue(mouseCloseModeKey);
    return text ? swiftCloseModeFromRaw(*text).value_or(SwiftCloseMode::standard) : SwiftCloseMode::standard;
}

void SwiftMouse::setCloseMode(SwiftCloseMode mode) {
    SettingsStore::shared().setValue(mouseCloseModeKey, rawValue(mode));
}

// The limits carry the same offset as the stored value: 10.1 and 200.1 stand for 10 and 200
// points.
double SwiftMouse::gestureDistance() {
    return settingIn(SettingsStore::shared(), distanceKey, 0, 10 + kStoredOffset, 200 + kStoredOffset) -
           kStoredOffset;
}

bool SwiftMouse::switcherSelectMode() {
    return SettingsStore::shared().stringOr(QStringLiteral("switcherMode"), {}) == QLatin1String("select");
}

// The limits 0.1 and 1.1 stand for 0 and 1, so a chosen opacity of zero is stored as 0.1 and stays
// distinct from a value never set.
double SwiftMouse::pathOpacity() {
    return settingIn(SettingsStore::shared(), opacityKey, 0, kStoredOffset, 1 + kStoredOffset) -
           kStoredOffset;
}

} // namespace vl
