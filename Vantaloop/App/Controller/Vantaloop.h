#pragma once

#include "App/Controller/ControllerEnvironment.h"
#include "App/Controller/FeatureRegistry.h"
#include "Base/Clock.h"
#include "Base/NotificationCenter.h"

#include <QObject>

namespace vl {

// The central controller: launch, the start-or-onboard decision, the ordered start of every
// feature, the 5-second watchdog, the daily timer, reopen handling and the shutdown order.
class Vantaloop final : public QObject {
    Q_OBJECT
public:
    static constexpr double watchdogInterval = 5.0;
    // While the desktop lacks a piece, how often it is asked again, and how long it gets to come
    // back (a window manager restarting) before the user is told.
    static constexpr double desktopRecheckInterval = 0.5;
    static constexpr double desktopReturnGrace = 4.0;
    static constexpr double dailyInterval = 86'400.0;

    Vantaloop(ControllerEnvironment environment, FeatureRegistry features);
    ~Vantaloop() override;

    void launch();
    void scheduleStart();
    void startOrOnboard();
    // Runs once per process; later calls (a second onboarding finish, a reopen) do nothing.
    void start();
    void stop();
    bool handleReopen(bool hasVisibleWindows);
    void checkAccessibility();
    void startDailyTimer();
    void runDailyTasks();
    void dailyUpdateCheck();
    void activeSpaceDidChange();

    bool canUse() const { return canUse_; }
    bool isStarted() const { return started_; }

private:
    void openLauncherIfEnabled();
    void desktopAccessLost();
    void desktopAccessBack();

    ControllerEnvironment env_;
    FeatureRegistry features_;
    bool canUse_ = false;
    bool started_ = false;
    bool stopped_ = false;
    TimerHandle fiveSecondTimer_;
    TimerHandle dailyTimer_;
    bool desktopAccessLost_ = false;
    TimerHandle desktopRecheck_;
    TimerHandle desktopNotice_;
    Observation activeSpaceObservation_;
};

} // namespace vl
