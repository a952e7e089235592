#pragma once

#include "Base/NotificationCenter.h"

#include <QString>

#include <functional>

namespace vl {

// What the controller needs from the rest of the app, as plain operations; the app wires
// the real services in, tests wire recorders.
struct ControllerEnvironment {
    // Launch
    std::function<void()> becomeAccessory;
    std::function<void()> migrateLegacyLaunchAgent;

    // Start decision
    std::function<bool()> appFirstRun;
    std::function<bool()> isTrusted; // the capability probe
    std::function<void(bool firstRun)> showOnboarding;

    // Start
    std::function<void()> applyThemeAndIcon;
    std::function<Observation(std::function<void()> onChange)> observeActiveSpace;
    std::function<void()> createStatusBar;
    std::function<void()> installIfNeeded;
    std::function<void(const QString& line)> log;
    QString appName;
    QString appVersion;

    // Watchdog
    std::function<void()> checkInputHealth;
    // The desktop lost a piece the tools need (a window manager restarting) or has it again:
    // the tools pause and go on; the user is told once when none comes back within a few seconds.
    std::function<void(bool paused)> pauseTools;
    std::function<void()> tellDesktopAccessLost;

    // Daily task: run(name, intervalSeconds, task) runs it when the interval has passed.
    std::function<void(const QString& name, double interval, std::function<void()> task)> runDailyTask;
    std::function<bool()> appAutoCheckUpdate;
    std::function<void()> checkForUpdates;

    // Reopen and space changes
    std::function<bool()> isLauncherEnabled;
    std::function<void()> toggleLauncher;
    std::function<bool()> anyHolderHasWindow;
    std::function<bool()> someApplicationActive;
    std::function<void()> hideLauncher;
    std::function<void()> closeSwitcher;

    // Shutdown: every listener dropped and the input tap stopped before features stop.
    std::function<void()> clearListenersAndStopTap;
};

} // namespace vl
