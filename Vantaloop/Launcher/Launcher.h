#pragma once

#include "Components/FeatureSwitch.h"

namespace vl {

// The Launcher feature object.
class Launcher {
public:
    static Launcher& shared();

    bool isRunning() const { return switch_.isRunning(); }
    // Writes missing defaults, observes its notifications, starts when enabled.
    void setup();
    // Stops only when the "launcher" setting is off and it runs; returns whether it stopped.
    bool stop();

private:
    Launcher();
    FeatureSwitch switch_;
};

// The Launcher's enable setting ("launcher", on when absent).
bool isLauncherEnabled();

} // namespace vl
