#pragma once

#include "Components/FeatureSwitch.h"

#include <QtGlobal>

namespace vl {

// The feature object: defaults, its configuration notification, and its monitor.
class Focus {
public:
    static Focus& shared();

    static bool isEnabled();
    // The Focus-toggle shortcut; 0xFFFF / all bits set mean none.
    static quint16 shortcutKey();
    static quint64 shortcutFlags();
    // Writes the opposite of the enable setting and posts "FocusConfigChanged".
    static void toggleEnabled();

    bool isRunning() const { return switch_.isRunning(); }
    void start() { switch_.start(); }
    // Stops the monitor when it runs, whatever the setting says (used at shutdown).
    void stopIfRunning() { switch_.stopIfRunning(); }
    // Stops only when the setting is off and it runs; returns whether it stopped.
    bool stopWhenDisabled();

private:
    Focus();
    FeatureSwitch switch_;
};

} // namespace vl
