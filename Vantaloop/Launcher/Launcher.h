#pragma once

#include "Base/NotificationCenter.h"
#include "Launcher/Data/LauncherSettings.h"

#include <QtGlobal>

namespace vl {

// The Launcher feature object: registers the launcher's defaults, loads the model, runs the
// per-link shortcuts and the tray links while the "launcher" setting is on. Main thread.
class Launcher {
public:
    static Launcher& shared();

    bool isRunning() const { return isRunning_; }
    // Registers the defaults and the observers once, then starts when enabled.
    bool setup();
    // True when it started now.
    bool start();
    // Stops whatever runs (also while the setting is on: this is the shutdown path too);
    // true when it stopped now. Returns at once: workers are cancelled, not waited for.
    bool stop();
    // At exit, after stop: waits at most one second in all for the model's workers.
    void finishAtExit();
    // "LinkShortcutsChanged": reloads and re-registers the per-link shortcuts. The read runs on
    // the store's queue; the monitor takes its answer on the main thread.
    void reloadLinkShortcuts();
    // "LauncherConfigChanged": starts or stops to follow the setting.
    void handleConfigChanged();

private:
    Launcher() = default;
    void wireServices();
    void registerShortcuts();

    bool isRunning_ = false;
    bool wired_ = false;
    quint64 shortcutReads_ = 0; // hotkey reads asked so far; only the newest answer is taken
    Observation shortcutsObservation_;
    Observation configObservation_;
};

} // namespace vl
