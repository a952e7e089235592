#include "DriverRun.h"

#include "AppSession.h"
#include "DesktopProbe.h"
#include "Model/StepGenerator.h"
#include "StepPlayer.h"

#include "support/XTestInput.h"

#include <algorithm>
#include <iostream>

namespace vl::driver {

namespace {

// Fewer windows than this all count alike: which of many is open is timing, not the seed.
constexpr int kWindowsInView = 3;

QString faultOnDeath(AppSession& app) {
    return QStringLiteral("the app died by a signal; the last of its output:\n") + app.outputTail(60);
}

} // namespace

RunResult runDriver(x11::XConnection& x, const RunOptions& options) {
    DesktopProbe probe(x);
    StepPlayer player(x, probe);
    AppSession app(probe, player);
    StepChecks checks(probe, player, app, options.limits);
    RunResult result;
    const auto fail = [&](int at, const std::string& step, const QStringList& faults) {
        result.failedAt = at;
        result.step = step;
        result.fault = faults.join(QLatin1Char('\n'));
        std::cout << "[seed " << options.seed << "] FAILED after step " << at << " (" << step << "):\n"
                  << result.fault.toStdString() << std::endl;
        return result;
    };

    if (const QString why = app.startAsNewUser(); !why.isEmpty())
        return fail(0, "start as a new user", {why, app.outputTail(40)});
    if (auto faults = checks.log() + checks.windows(); !faults.isEmpty()) return fail(0, "start", faults);

    for (int i = 0; i < options.steps; ++i) {
        const DesktopView view{std::min(int(probe.windows().size()), kWindowsInView), options.trayRows};
        const Step step = generateStep(options.seed, i, view);
        const std::string line = describe(step);
        std::cout << "[seed " << options.seed << "] step " << i << ": " << line << std::endl;
        player.play(step);

        if (!app.running()) {
            test::settleFor(200); // the last of its output
            if (app.diedBySignal()) return fail(i, line, {faultOnDeath(app)});
            if (app.exitCode() != 0)
                return fail(i, line, {QStringLiteral("the app ended with code %1").arg(app.exitCode())});
            ++result.restarts; // a row or key that quits it; it is started again
            if (!app.restart()) return fail(i, line, {QStringLiteral("the app did not start again")});
        }
        QStringList faults = checks.log() + checks.windows() + checks.memory();
        if ((i + 1) % options.trayMenuEvery == 0) faults += checks.trayMenu();
        if (!app.running() && app.diedBySignal()) faults << faultOnDeath(app);
        if (!faults.isEmpty()) return fail(i, line, faults);
    }

    player.tidyUp();
    if (!app.quitFromTray()) {
        const QString why =
            app.diedBySignal() ? faultOnDeath(app) : QStringLiteral("Quit did not end the app");
        return fail(options.steps, "quit from the tray", {why});
    }
    if (auto faults = checks.log(); !faults.isEmpty())
        return fail(options.steps, "quit from the tray", faults);
    if (const QString why = app.checkDatabase(); !why.isEmpty())
        return fail(options.steps, "database check", {why});
    std::cout << "[seed " << options.seed << "] passed " << options.steps << " steps (" << result.restarts
              << " restarts)" << std::endl;
    return result;
}

int shortestFailingPrefix(x11::XConnection& x, RunOptions options, int failingSteps) {
    int low = 0, high = failingSteps; // `high` steps fail; fewer than `low` pass
    while (low < high) {
        options.steps = (low + high) / 2;
        std::cout << "[seed " << options.seed << "] shrinking: trying " << options.steps << " steps"
                  << std::endl;
        if (runDriver(x, options).passed())
            low = options.steps + 1;
        else
            high = options.steps;
    }
    return high;
}

} // namespace vl::driver
