#pragma once

#include "Base/NotificationCenter.h"

#include <QString>

#include <functional>

namespace vl {

// The shape every feature object shares: write missing defaults, observe the feature's
// configuration notification, and run its monitor exactly while the enable setting is on.
class FeatureSwitch {
public:
    struct Config {
        QString enableKey; // "focus", "slide", ...
        bool enabledWhenAbsent = true;
        QString notification; // "FocusConfigChanged", ...
        std::function<void()> writeDefaults;
        std::function<void()> startMonitor;
        std::function<void()> stopMonitor;
    };

    explicit FeatureSwitch(Config config);
    virtual ~FeatureSwitch() = default;

    bool settingIsOn() const;
    bool isRunning() const { return running_; }
    // Clears the running flag without touching the monitor (the caller stops it).
    void clearRunning() { running_ = false; }

    void start();
    // Re-reads the enable setting: starts or stops the monitor to match.
    void apply();
    // Stops the monitor when it runs, whatever the setting says (used at shutdown).
    void stopIfRunning();
    // Stops only when the setting is off and it runs; returns whether it stopped.
    bool stopWhenDisabled();

private:
    Config config_;
    bool running_ = false;
    bool observing_ = false;
    Observation observation_;
};

} // namespace vl
