#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: defaults, its configuration notification, and its monitor.
class Space {
public:
    static Space& shared();

    static bool isEnabled();
    bool isRunning() const { return switch_.isRunning(); }
    void start() { switch_.start(); }
    // Stops the monitor when it runs, whatever the setting says (used at shutdown).
    void stopIfRunning() { switch_.stopIfRunning(); }
    // Stops only when the setting is off and it runs; returns whether it stopped.
    bool stopWhenDisabled();

private:
    Space();
    FeatureSwitch switch_;
};

} // namespace vl
