/*
 * Ties the slide settings to SlideMonitor. The constructor hands FeatureSwitch the setting's key,
 * its default, the notification's name and the callbacks that prepare, start and stop the monitor.
 * The getters ask the store at each call, so code that reads them again sees a changed value
 * without a restart.
 */
#include "Slide/Slide.h"

#include "Base/SettingsChecks.h"
#include "Base/SettingsStore.h"
#include "Input/Keyboard.h"
#include "Input/Windows/SwiftManager.h"
#include "Platform/InputEvent.h"
#include "Slide/SlideMonitor.h"

namespace vl {

namespace {

constexpr double defaultDelay = 0.1;
constexpr double defaultDistance = 15;
constexpr double defaultMargin = 10;

// The fallback of true matches what writeMissingDefaults stores for the on/off settings.
bool boolValue(const QString& key) {
    return SettingsStore::shared().boolOr(key, true);
}

} // namespace

Slide::Slide()
    : FeatureSwitch({"slide", true, "SlideConfigChanged",
                     [] {
                         writeMissingDefaults();
                         // Also with the feature off: nothing stays stranded off screen.
                         SlideMonitor::shared().restoreFromRecord();
                     },
                     [] { SlideMonitor::shared().start(); }, [] { SlideMonitor::shared().stop(); }}) {
    // Maximizing a slid window holds its move guard meanwhile.
    SwiftManager::shared().setSlidWindowSource([] { return SlideMonitor::shared().hiddenWindows(); });
    // New margin and delay apply to windows already slid.
    relayoutObservation_ =
        NotificationCenter::shared().observe("SlideConfigChanged", [this](const QVariantMap&) {
            // While the feature is stopped, a changed setting moves no window.
            if (isRunning()) SlideMonitor::shared().relayoutHiddenWindows();
        });
}

Slide& Slide::shared() {
    static Slide instance;
    return instance;
}

bool Slide::isEnabled() {
    return boolValue("slide");
}

std::uint16_t Slide::defaultShortcutKey() {
    // Looked up on the first call and kept; 49 stands in when the lookup finds no code for Space.
    static const std::uint16_t key = Keyboard::keyCode("Space").value_or(49);
    return key;
}

std::uint16_t Slide::shortcutKey() {
    const auto key = SettingsStore::shared().uintValue("slideShortcutKey");
    // A larger number would be cut to 16 bits by the cast and name another key: 65585 would become
    // 49. 0xFFFF still passes, so noShortcutKey can be stored and read back.
    return key && *key <= 0xFFFF ? std::uint16_t(*key) : defaultShortcutKey();
}

std::uint64_t Slide::shortcutFlags() {
    return SettingsStore::shared().uintOr("slideShortcutFlags", EventFlags::Shift);
}

double Slide::delay() {
    return settingIn(SettingsStore::shared(), "slideDelay", defaultDelay, 0.1, 0.5);
}

double Slide::distance() {
    return settingIn(SettingsStore::shared(), "slideDistance", defaultDistance, 5, 20);
}

double Slide::margin() {
    return settingIn(SettingsStore::shared(), "slideMargin", defaultMargin, 1, 20);
}

bool Slide::autoUndock() {
    return boolValue("slideAutoUndock");
}

bool Slide::showTip() {
    return boolValue("slideTip");
}

void Slide::writeMissingDefaults() {
    // Values already stored stay as they are. The defaults must agree with the getters' fallbacks,
    // or a setting would change its value once it is written.
    auto& store = SettingsStore::shared();
    store.setIfMissing("slide", true);
    store.setIfMissing("slideShortcutKey", uint(defaultShortcutKey()));
    store.setIfMissing("slideShortcutFlags", qulonglong(EventFlags::Shift));
    store.setIfMissing("slideDelay", defaultDelay);
    store.setIfMissing("slideDistance", defaultDistance);
    store.setIfMissing("slideMargin", defaultMargin);
    store.setIfMissing("slideAutoUndock", true);
    store.setIfMissing("slideTip", true);
}

} // namespace vl
