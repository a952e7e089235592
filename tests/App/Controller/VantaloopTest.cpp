/*
 * Runs the Vantaloop controller against a recorded environment and a manual clock, and checks
 * which calls it makes, in which order and at what time. The Recorder supplies both the
 * environment callbacks and the feature registry, and writes their actions into one list that the
 * tests compare or count. Its plain fields are the answers the controller gets when it asks about
 * trust, first run or open windows, so a test changes them between steps. Time moves only when a
 * test advances the clock, which makes the timers fire without real waiting.
 */
#include "App/Controller/Vantaloop.h"

#include "Base/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

using namespace vl;

namespace {

// A desktop and app services that record what the controller asks of them.
struct Recorder {
    // Environment actions and feature starts and stops share this list, so their order relative to
    // each other can be checked. Questions such as isTrusted leave no entry, which keeps the
    // expected lists to what the controller does.
    QStringList calls;
    bool firstRun = false;
    bool trusted = true;
    bool launcherEnabled = true;
    bool holderHasWindow = false;
    bool someAppActive = true;
    bool autoUpdate = true;
    // So far in the past that the first daily run is due: with the clock at 0 the gap is 1e12
    // seconds, well over a day.
    double lastDailyRun = -1e12;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::function<void()> spaceChanged;

    ControllerEnvironment environment() {
        ControllerEnvironment env;
        // Capturing the bare pointer is enough because the arguments are string literals. The
        // callbacks also hold this Recorder's address, so it must stay in place and outlive the
        // controller built from it.
        auto note = [this](const char* what) { return [this, what] { calls << what; }; };
        env.becomeAccessory = note("accessory");
        env.migrateLegacyLaunchAgent = note("migrateLegacy");
        env.appFirstRun = [this] { return firstRun; };
        env.isTrusted = [this] { return trusted; };
        env.showOnboarding = [this](bool first) {
            calls << (first ? "onboarding(welcome)" : "onboarding(config)");
        };
        env.applyThemeAndIcon = note("theme+icon");
        env.observeActiveSpace = [this](std::function<void()> onChange) {
            calls << "observeSpace";
            // Kept so that a test can raise a space change itself by calling it.
            spaceChanged = std::move(onChange);
            return Observation([this] { calls << "unobserveSpace"; });
        };
        env.createStatusBar = note("statusBar");
        env.installIfNeeded = note("install");
        env.log = [this](const QString& line) { calls << "log:" + line; };
        env.appName = "Vantaloop";
        env.appVersion = "1.0.0";
        env.checkInputHealth = note("checkHealth");
        env.pauseTools = [this](bool paused) { calls << (paused ? "pauseTools" : "resumeTools"); };
        env.tellDesktopAccessLost = note("tellDesktopAccessLost");
        env.runDailyTask = [this](const QString& name, double interval, std::function<void()> task) {
            calls << "daily:" + name;
            // A gap equal to the interval already counts as due. The interval is measured on the
            // manual clock, from the last run that was let through and not from the last request.
            if (clock->now() - lastDailyRun >= interval) {
                lastDailyRun = clock->now();
                task();
            }
        };
        env.appAutoCheckUpdate = [this] { return autoUpdate; };
        env.checkForUpdates = note("checkForUpdates");
        env.isLauncherEnabled = [this] { return launcherEnabled; };
        env.toggleLauncher = note("toggleLauncher");
        env.anyHolderHasWindow = [this] { return holderHasWindow; };
        env.someApplicationActive = [this] { return someAppActive; };
        env.hideLauncher = note("hideLauncher");
        env.closeSwitcher = note("closeSwitcher");
        env.clearListenersAndStopTap = note("clearListeners+stopTap");
        return env;
    }

    // The order of registration is the order in which the tests expect the features to start, and
    // also to stop; it is not reversed on shutdown.
    FeatureRegistry features() {
        FeatureRegistry registry;
        for (const char* name : {"VantaloopMonitor", "Launcher", "SwiftMod", "SwiftKeyboard", "SwiftMouse",
                                 "Magnet", "Space", "Focus", "Slide", "Switcher"})
            registry.add(
                name, [this, name] { calls << QString("start:") + name; },
                [this, name] { calls << QString("stop:") + name; });
        return registry;
    }
};

class VantaloopTest : public ::testing::Test {
protected:
    // The manual clock is shared before a test builds its controller, so timers the controller
    // creates run on it.
    void SetUp() override { Clock::setShared(rec.clock); }
    void TearDown() override { Clock::setShared(nullptr); }

    Vantaloop make() { return Vantaloop(rec.environment(), rec.features()); }
    Recorder rec;
};

} // namespace

TEST_F(VantaloopTest, LaunchDecidesAfterReturningToTheEventLoop) {
    struct Case {
        bool firstRun, trusted;
        const char* expected;
    };
    // All four combinations of first run and trust: a first run gets the welcome page whether or
    // not the desktop is trusted, and only the third case starts the features.
    for (const Case& c :
         {Case{true, true, "onboarding(welcome)"}, Case{true, false, "onboarding(welcome)"},
          Case{false, true, "start:VantaloopMonitor"}, Case{false, false, "onboarding(config)"}}) {
        Recorder r;
        r.firstRun = c.firstRun;
        r.trusted = c.trusted;
        Clock::setShared(r.clock);
        Vantaloop app(r.environment(), r.features());
        app.launch();
        // The decision must still be pending when launch returns; processEvents then delivers it.
        // An immediate decision would add entries here.
        EXPECT_EQ(r.calls, (QStringList{"accessory", "migrateLegacy"}));
        QCoreApplication::processEvents();
        // Looks for one entry, not the whole list, because the case that starts records many more
        // calls.
        EXPECT_TRUE(r.calls.contains(c.expected))
            << c.firstRun << c.trusted << r.calls.join(",").toStdString();
        EXPECT_EQ(app.canUse(), !c.firstRun && c.trusted);
    }
}

TEST_F(VantaloopTest, StartRunsInTheFixedOrderOnce) {
    auto app = make();
    app.start();
    const QStringList expected{"theme+icon",
                               "observeSpace",
                               "statusBar",
                               "install",
                               "start:VantaloopMonitor",
                               "start:Launcher",
                               "start:SwiftMod",
                               "start:SwiftKeyboard",
                               "start:SwiftMouse",
                               "start:Magnet",
                               "start:Space",
                               "start:Focus",
                               "start:Slide",
                               "start:Switcher",
                               "daily:VantaloopOneDailyTask",
                               "checkForUpdates",
                               "log:Vantaloop 1.0.0"};
    EXPECT_EQ(rec.calls, expected);
    rec.calls.clear();
    app.start(); // onboarding finishing twice, or a reopen during onboarding
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST_F(VantaloopTest, ShutdownDropsListenersFirstThenStopsFeaturesInOrder) {
    auto app = make();
    app.start();
    rec.calls.clear();
    app.stop();
    EXPECT_EQ(rec.calls,
              (QStringList{"unobserveSpace", "clearListeners+stopTap", "stop:VantaloopMonitor",
                           "stop:Launcher", "stop:SwiftMod", "stop:SwiftKeyboard", "stop:SwiftMouse",
                           "stop:Magnet", "stop:Space", "stop:Focus", "stop:Slide", "stop:Switcher"}));
    rec.calls.clear();
    // Sixty seconds would cover twelve watchdog periods of 5 s, so a timer left running would show
    // up in the list.
    rec.clock->advance(60);
    EXPECT_TRUE(rec.calls.isEmpty()) << "timers must be gone after shutdown";
}

TEST_F(VantaloopTest, WatchdogChecksHealthEveryFiveSeconds) {
    auto app = make();
    app.start();
    rec.calls.clear();
    // The two steps bracket the interval: nothing at 4.9 s, exactly one check by 5.1 s.
    rec.clock->advance(4.9);
    EXPECT_TRUE(rec.calls.isEmpty());
    rec.clock->advance(0.2);
    EXPECT_EQ(rec.calls, QStringList{"checkHealth"});
}

// A window manager that goes away (restarted, replaced, killed) once ended the app at the next
// check. Now the tools pause until one is back; only an absence past the grace is told, once
// per absence, and the app goes on either way.
TEST_F(VantaloopTest, ALostDesktopPiecePausesTheToolsUntilItIsBackAndALongAbsenceIsToldOnce) {
    auto app = make();
    app.start();
    rec.calls.clear();
    // Takes a point on the monotonic clock and advances by the difference, so the times below
    // don't add up from step to step. Points must be given in rising order, or the step would be
    // negative.
    const auto advanceTo = [&](double seconds) { rec.clock->advance(seconds - rec.clock->monotonic()); };
    const double start = rec.clock->monotonic();

    // Gone at one check, back before the grace: paused and resumed, nothing told.
    rec.trusted = false;
    advanceTo(start + 5.0);
    EXPECT_EQ(rec.calls, QStringList{"pauseTools"});
    rec.trusted = true;
    // The return is noticed after the shorter recheck interval, without waiting for the watchdog's
    // next turn at 10 s. The health check follows the resume.
    advanceTo(start + 5.0 + Vantaloop::desktopRecheckInterval);
    EXPECT_EQ(rec.calls, (QStringList{"pauseTools", "resumeTools", "checkHealth"}));
    advanceTo(start + 9.9);
    EXPECT_EQ(rec.calls.count("tellDesktopAccessLost"), 0);

    // Gone for longer than the grace: told once, however long it stays away.
    rec.calls.clear();
    rec.trusted = false;
    advanceTo(start + 10.0);
    // The extra 30 s span six watchdog periods, so a repeated pause, a second notice or a health
    // check during the absence would change the counts below.
    advanceTo(start + 10.0 + Vantaloop::desktopReturnGrace + 30);
    EXPECT_EQ(rec.calls.count("pauseTools"), 1);
    EXPECT_EQ(rec.calls.count("tellDesktopAccessLost"), 1);
    EXPECT_EQ(rec.calls.count("checkHealth"), 0) << "no repair of the input tap while paused";
    rec.trusted = true;
    rec.clock->advance(Vantaloop::desktopRecheckInterval);
    EXPECT_EQ(rec.calls.count("resumeTools"), 1);
    EXPECT_TRUE(app.isStarted());

    // A new absence is a new wait; a stop ends it with no later call.
    rec.calls.clear();
    rec.trusted = false;
    rec.clock->advance(Vantaloop::watchdogInterval);
    EXPECT_EQ(rec.calls.count("pauseTools"), 1);
    // Stopped while the tools are still paused, so the pending wait for the desktop has to end
    // along with the watchdog.
    app.stop();
    rec.calls.clear();
    rec.clock->advance(60);
    EXPECT_TRUE(rec.calls.isEmpty());
}

TEST_F(VantaloopTest, DailyUpdateCheckRunsAtMostOncePerDayAndOnlyWhenEnabled) {
    auto app = make();
    app.start();
    EXPECT_EQ(rec.calls.count("checkForUpdates"), 1);
    // One second short of the interval, so the explicit request that follows is turned down and
    // the count stays at 1.
    rec.clock->advance(Vantaloop::dailyInterval - 1);
    app.runDailyTasks();
    EXPECT_EQ(rec.calls.count("checkForUpdates"), 1);
    rec.clock->advance(1); // the daily timer fires and the day has passed
    EXPECT_EQ(rec.calls.count("checkForUpdates"), 2);
    // The daily task still comes due after this, but the setting is asked when it runs, so no
    // update check follows.
    rec.autoUpdate = false;
    rec.clock->advance(Vantaloop::dailyInterval);
    EXPECT_EQ(rec.calls.count("checkForUpdates"), 2);
}

TEST_F(VantaloopTest, ReopenTable) {
    // The first six values are the state at the time of the reopen; the last two are the expected
    // return value and the calls recorded.
    struct Case {
        bool started, trusted, visible, holder, firstRun, launcherOn;
        bool result;
        QStringList calls;
    };
    const Case cases[] = {
        {false, true, false, false, false, true, false, {"onboarding(config)"}},
        {false, true, false, false, true, true, false, {"onboarding(welcome)"}},
        {false, false, false, false, false, true, false, {"onboarding(config)"}},
        {true, true, false, true, false, true, true, {"toggleLauncher"}}, // holders not asked without visible
                                                                          // windows
        {true, true, false, false, false, false, true, {}},
        {true, true, true, true, false, true, true, {}},
        {true, true, true, false, true, true, true, {"onboarding(welcome)"}},
        {true, true, true, false, false, true, true, {"toggleLauncher"}},
        {true, true, true, false, false, false, true, {}},
    };
    int row = 0;
    for (const auto& c : cases) {
        Recorder r;
        Clock::setShared(r.clock);
        Vantaloop app(r.environment(), r.features());
        // Started with the Recorder's default answers and then cleared. The row's own answers are
        // set afterwards, so they affect only the reopen and the startup calls stay out of the
        // comparison.
        if (c.started) app.start();
        r.calls.clear();
        r.trusted = c.trusted;
        r.holderHasWindow = c.holder;
        r.firstRun = c.firstRun;
        r.launcherEnabled = c.launcherOn;
        // In each row the expected result equals started: a reopen before the start returns false
        // and shows onboarding, even when the desktop is trusted.
        EXPECT_EQ(app.handleReopen(c.visible), c.result) << "row " << row;
        EXPECT_EQ(r.calls, c.calls) << "row " << row << ": " << r.calls.join(",").toStdString();
        ++row;
    }
}

TEST_F(VantaloopTest, ActiveSpaceChangeHidesLauncherAndSwitcherOnlyWhenAnAppIsActive) {
    auto app = make();
    app.start();
    rec.calls.clear();
    rec.spaceChanged();
    EXPECT_EQ(rec.calls, (QStringList{"hideLauncher", "closeSwitcher"}));
    rec.calls.clear();
    // With no application active the same change must leave both the launcher and the switcher
    // alone.
    rec.someAppActive = false;
    rec.spaceChanged();
    EXPECT_TRUE(rec.calls.isEmpty());
}
