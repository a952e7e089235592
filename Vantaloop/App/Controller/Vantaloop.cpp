/*
 * Decides between onboarding and starting, then owns the running app's timers and space
 * observation until stop(). Everything outside the class is reached through the hooks in env_, and
 * features_ starts and shuts down as one. start() arms a watchdog whose lost and regained states
 * pause and resume the tools, plus a daily timer. The handles are members, so resetting them is
 * what cancels the callbacks that capture this.
 */
#include "App/Controller/Vantaloop.h"

#include "Base/MainQueue.h"

namespace vl {

namespace {
// An unset hook is skipped, so an environment may fill in just the hooks it needs.
template <typename F, typename... Args> void call(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}
// The fallback answers for an unset hook: with none set, startOrOnboard() sees a first run and
// takes the onboarding branch.
template <typename F> bool ask(const F& f, bool fallback) {
    return f ? f() : fallback;
}
} // namespace

Vantaloop::Vantaloop(ControllerEnvironment environment, FeatureRegistry features)
    : env_(std::move(environment)), features_(std::move(features)) {}

Vantaloop::~Vantaloop() = default;

void Vantaloop::launch() {
    call(env_.becomeAccessory);
    call(env_.migrateLegacyLaunchAgent);
    scheduleStart();
}

void Vantaloop::scheduleStart() {
    MainQueue::async(this, [this] { startOrOnboard(); });
}

void Vantaloop::startOrOnboard() {
    if (ask(env_.appFirstRun, true)) {
        call(env_.showOnboarding, true);
    } else if (ask(env_.isTrusted, false)) {
        start();
    } else {
        call(env_.showOnboarding, false);
    }
}

void Vantaloop::start() {
    if (started_) return;
    // Set before the work below, so a hook that leads back here returns at once. stop() leaves it
    // set.
    started_ = true;
    canUse_ = true;
    call(env_.applyThemeAndIcon);
    // Not sent through call(), which would drop the returned observation.
    if (env_.observeActiveSpace)
        activeSpaceObservation_ = env_.observeActiveSpace([this] { activeSpaceDidChange(); });
    call(env_.createStatusBar);
    call(env_.installIfNeeded);
    features_.startAll();

    fiveSecondTimer_ = Clock::shared().repeating(watchdogInterval, [this] { checkAccessibility(); });
    startDailyTimer();
    call(env_.log, env_.appName + " " + env_.appVersion);
}

void Vantaloop::stop() {
    if (stopped_) return;
    stopped_ = true;
    // Callbacks are cancelled first, so no timer fires into tools and features already shut down.
    activeSpaceObservation_.reset();
    fiveSecondTimer_.reset();
    dailyTimer_.reset();
    desktopRecheck_.reset();
    desktopNotice_.reset();
    call(env_.clearListenersAndStopTap);
    features_.shutdownAll();
}

bool Vantaloop::handleReopen(bool hasVisibleWindows) {
    if (!canUse_) {
        // Not started: onboarding is the only way in, so it shows again (a visible one comes
        // to the front as it is).
        call(env_.showOnboarding, ask(env_.appFirstRun, true));
        return false;
    }
    if (!hasVisibleWindows) {
        openLauncherIfEnabled();
        return true;
    }
    if (ask(env_.anyHolderHasWindow, false)) return true;
    if (ask(env_.appFirstRun, true))
        call(env_.showOnboarding, true);
    else
        openLauncherIfEnabled();
    return true;
}

void Vantaloop::openLauncherIfEnabled() {
    if (ask(env_.isLauncherEnabled, true)) call(env_.toggleLauncher);
}

void Vantaloop::checkAccessibility() {
    if (ask(env_.isTrusted, false)) {
        if (desktopAccessLost_) desktopAccessBack();
        call(env_.checkInputHealth);
    } else if (!desktopAccessLost_) {
        desktopAccessLost();
    }
}

// Window managers restart (an update, a crash, a user switching them): the app waits for one,
// with its tools paused, instead of ending.
void Vantaloop::desktopAccessLost() {
    desktopAccessLost_ = true;
    call(env_.pauseTools, true);
    // Trust is now asked every 0.5 s beside the 5 s watchdog. If it returns 2 s after the loss was
    // noticed, the recheck cancels the notice; after 4 s without it the user is told.
    desktopRecheck_ = Clock::shared().repeating(desktopRecheckInterval, [this] { checkAccessibility(); });
    desktopNotice_ =
        Clock::shared().singleShot(desktopReturnGrace, [this] { call(env_.tellDesktopAccessLost); });
}

void Vantaloop::desktopAccessBack() {
    desktopAccessLost_ = false;
    desktopNotice_.reset();
    call(env_.pauseTools, false);
    // Last: this may run inside the recheck's own call.
    desktopRecheck_.reset();
}

void Vantaloop::startDailyTimer() {
    dailyTimer_ = Clock::shared().repeating(dailyInterval, [this] { runDailyTasks(); });
    runDailyTasks();
}

void Vantaloop::runDailyTasks() {
    // No time of the last run is kept here: the hook gets the task's name and interval along with
    // the work.
    call(env_.runDailyTask, env_.appName + "OneDailyTask", dailyInterval, [this] { dailyUpdateCheck(); });
}

void Vantaloop::dailyUpdateCheck() {
    if (!ask(env_.appAutoCheckUpdate, true)) return;
    call(env_.checkForUpdates);
}

void Vantaloop::activeSpaceDidChange() {
    if (!ask(env_.someApplicationActive, false)) return;
    call(env_.hideLauncher);
    call(env_.closeSwitcher);
}

} // namespace vl
