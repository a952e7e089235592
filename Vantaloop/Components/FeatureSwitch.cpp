/*
 * Keeps a monitor running or stopped to match a stored setting. start() writes the defaults,
 * subscribes once to the configuration notification and calls apply(), which compares the setting
 * with running_ and uses a callback only when the two differ.
 */
#include "Components/FeatureSwitch.h"

#include "Base/SettingsStore.h"

namespace vl {

FeatureSwitch::FeatureSwitch(Config config) : config_(std::move(config)) {}

bool FeatureSwitch::settingIsOn() const {
    return SettingsStore::shared().boolOr(config_.enableKey, config_.enabledWhenAbsent);
}

void FeatureSwitch::start() {
    if (config_.writeDefaults) config_.writeDefaults();
    if (!observing_) {
        observing_ = true;
        observation_ = NotificationCenter::shared().observe(config_.notification,
                                                            [this](const QVariantMap&) { apply(); });
    }
    apply();
}

void FeatureSwitch::apply() {
    const bool enabled = settingIsOn();
    if (enabled && !running_) {
        // The flag changes before the callback runs, so an apply() reached from inside
        // startMonitor does not start it twice.
        running_ = true;
        if (config_.startMonitor) config_.startMonitor();
    } else if (!enabled && running_) {
        running_ = false;
        if (config_.stopMonitor) config_.stopMonitor();
    }
}

void FeatureSwitch::stopIfRunning() {
    if (!running_) return;
    running_ = false;
    if (config_.stopMonitor) config_.stopMonitor();
}

bool FeatureSwitch::stopWhenDisabled() {
    if (settingIsOn() || !running_) return false;
    stopIfRunning();
    return true;
}

} // namespace vl
