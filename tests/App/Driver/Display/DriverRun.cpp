#include "DriverRun.h"

#include "AppSession.h"
#include "Backdrop.h"
#include "BrowserFrames.h"
#include "DesktopProbe.h"
#include "DesktopScheme.h"
#include "FileDrops.h"
#include "FilePicks.h"
#include "FocusBursts.h"
#include "Model/StepGenerator.h"
#include "SheetAnswers.h"
#include "StepPlayer.h"

#include "support/XTestInput.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <iostream>

namespace vl::driver {

namespace {

// More windows than this count alike: which of many are open is timing, not the seed.
constexpr int kWindowsInView = 3;

// The screen as the failure left it, beside the other tests' pictures.
void saveScreen(uint32_t seed, int step) {
    const QString folder = QStringLiteral(VL_TEST_OUTPUT_DIR "/screenshots");
    QDir().mkpath(folder);
    if (auto* screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(folder + QStringLiteral("/driver-seed%1-step%2.png").arg(seed).arg(step));
}

// A change of the monitors can put the tray icon out of its slot: the menu is opened after each.
bool trayMenuDueAfter(const Step& step) {
    return step.kind == StepKind::Monitor;
}

QString faultOnDeath(AppSession& app) {
    app.waitForEnd(); // a debugger it runs under prints the stack first
    return QStringLiteral("the app died by a signal; the last of its output:\n") + app.outputTail(60);
}

// Resident memory once the app has been left alone for a few seconds, in MB.
// After `restMs` of nothing asked of the app.
double residentAtRestMB(AppSession& app, int restMs) {
    test::settleFor(restMs);
    return double(app.residentKilobytes()) / 1024.0;
}

// At rest after a run: past the time a hidden overlay is kept for its next use (10 s) and the time
// a shown one takes to let go of what drew its frame (2 s).
constexpr int kRestAfterRunMs = 15000;

} // namespace

RunResult runDriver(x11::XConnection& x, const RunOptions& options) {
    const Backdrop backdrop(x);
    DesktopProbe probe(x);
    DesktopScheme scheme;
    if (!scheme.published())
        std::cout << "[seed " << options.seed
                  << "] no session bus to publish the desktop's colour scheme on: "
                  << "theme steps change nothing" << std::endl;
    StepPlayer player(x, probe, scheme);
    AppSession app(probe, player);
    StepChecks checks(probe, player, app, options.limits);
    SheetAnswers sheets(x, probe, player);
    FocusBursts bursts(x, probe, player, app);
    FilePicks picks(x, probe, player, app);
    BrowserFrames frames(probe, player, app);
    FileDrops drops(x, probe, app);
    RunResult result;
    const auto fail = [&](int at, const std::string& step, const QStringList& faults) {
        result.failedAt = at;
        result.step = step;
        result.fault = faults.join(QLatin1Char('\n'));
        std::cout << "[seed " << options.seed << "] FAILED after step " << at << " (" << step << "):\n"
                  << result.fault.toStdString() << "\n"
                  << probe.report().toStdString() << "\n  the app's last lines:\n"
                  << app.outputTail(12).toStdString() << std::endl;
        saveScreen(options.seed, at);
        // VL_DRIVER_HOLD_MS keeps the desktop as the failure left it, to look at from outside.
        if (const int hold = qEnvironmentVariableIntValue("VL_DRIVER_HOLD_MS"); hold > 0)
            test::settleFor(hold);
        return result;
    };

    if (const QString why = app.startAsNewUser(); !why.isEmpty())
        return fail(0, "start as a new user", {why});
    if (auto faults = checks.log() + checks.windows(); !faults.isEmpty()) return fail(0, "start", faults);
    const double freshMB =
        qEnvironmentVariableIntValue("VL_DRIVER_REST_MEMORY") == 1 ? residentAtRestMB(app, 3000) : 0;

    for (int i = 0; i < options.steps; ++i) {
        const DesktopView view{std::min(int(probe.targets().size()), kWindowsInView), options.trayRows};
        const Step step = generateStep(options.seed, i, view);
        const std::string line = describe(step);
        std::cout << "[seed " << options.seed << "] step " << i << ": " << line << std::endl;
        const auto before = probe.targets();
        // Slide acts on the window under the pointer when the key goes down; a key step leaves
        // the pointer where it is.
        if (slidesTheWindowUnderThePointer(step))
            if (const auto slid = probe.targetUnderPointer()) checks.noteSlid(slid->id);
        QStringList played; // what a step that checks its own outcome found wrong
        if (step.kind == StepKind::FocusBurst)
            played = bursts.play(step);
        else if (step.kind == StepKind::PickFile)
            played = picks.play(step);
        else if (step.kind == StepKind::BrowserFrame)
            played = frames.play(step);
        else if (step.kind == StepKind::DropFile)
            played = drops.play(step);
        else
            player.play(step);
        if (step.kind == StepKind::Drag) checks.noteDrag(before, probe.targets());

        // A step may reach Quit (a tool turned off takes its row out of the tray menu, and the rows
        // below move up); the app says it stopped, maybe only while the checks run. It is let end
        // and started again. A restart the app made itself (a new language, answered "restart")
        // ends it with code 0 too, with the copy it handed over to running on: that one is ended.
        const auto quitFaults = [&]() -> QStringList {
            if (app.stopping()) app.waitForEnd();
            if (app.diedBySignal()) return {faultOnDeath(app)};
            if (app.stopping()) return {QStringLiteral("the app said it stopped but did not end")};
            if (app.running()) return {};
            if (app.exitCode() != 0)
                return {QStringLiteral("the app ended with code %1").arg(app.exitCode())};
            ++result.restarts;
            const int handovers = app.handoversFollowed();
            if (const QString why = app.restart(); !why.isEmpty()) return {why};
            if (app.handoversFollowed() > handovers)
                std::cout << "[seed " << options.seed << "] the app had handed over to a copy of its own: "
                          << "that copy was ended and the app started again" << std::endl;
            return {};
        };
        if (auto faults = quitFaults(); !faults.isEmpty()) return fail(i, line, faults);
        QStringList faults = checks.log();
        QStringList seen = played + sheets.answer(i) + checks.windows() + checks.memory();
        if ((i + 1) % options.trayMenuEvery == 0 || trayMenuDueAfter(step)) seen += checks.trayMenu();
        // Checks that met an app on its way out count for nothing; what it wrote and how it ended do.
        if (app.stopping() || !app.running()) {
            faults += quitFaults() + checks.log();
        } else {
            faults += seen;
            if (app.diedBySignal()) faults << faultOnDeath(app); // a debugger holds it
        }
        if (!faults.isEmpty()) return fail(i, line, faults);
    }

    player.tidyUp();
    // VL_DRIVER_REST_MEMORY=1: what the windows opened meanwhile still hold once every one is
    // closed, against the fresh figure (a run that restarted the app compares its last start's
    // memory with the first's). Otherwise the run ends with its windows open.
    if (qEnvironmentVariableIntValue("VL_DRIVER_REST_MEMORY") == 1) {
        const bool closed = player.closeOurWindows();
        const double restMB = residentAtRestMB(app, kRestAfterRunMs);
        // Focus's overlays (screen-sized, click-through) stay while Focus is on: memory in use.
        const auto shown = probe.windows();
        const auto overlays = std::count_if(shown.begin(), shown.end(), [](const OurWindow& w) {
            return !w.takesInput && w.rect.width() > 64;
        });
        std::cout << "[seed " << options.seed << "] resident at rest: " << qRound(freshMB) << " MB fresh, "
                  << qRound(restMB) << " MB after the run with " << (closed ? "every" : "not every")
                  << " window closed and " << overlays << " Focus overlays shown ("
                  << QString::number(restMB / freshMB, 'f', 2).toStdString() << "x)" << std::endl;
        // What is left once Focus is off too: every screen-sized picture it showed is let go.
        if (overlays > 0 && bursts.switchOff()) {
            const double offMB = residentAtRestMB(app, kRestAfterRunMs);
            std::cout << "[seed " << options.seed
                      << "] resident at rest with Focus turned off: " << qRound(offMB) << " MB ("
                      << QString::number(offMB / freshMB, 'f', 2).toStdString() << "x)" << std::endl;
        }
        if (const int hold = qEnvironmentVariableIntValue("VL_DRIVER_REST_HOLD_MS"); hold > 0) {
            std::cout << "[seed " << options.seed << "] holding at rest, pid " << app.processId()
                      << std::endl;
            test::settleFor(hold);
        }
    }
    const auto settled = app.settledStore();
    const std::string end = options.endBySignal ? "SIGTERM" : "quit from the tray";
    if (const QString why = options.endBySignal ? app.terminate() : app.quitFromTray(); !why.isEmpty())
        return fail(options.steps, end, {why});
    if (auto faults = checks.log(); !faults.isEmpty()) return fail(options.steps, end, faults);
    if (const QString why = app.checkDatabase(settled); !why.isEmpty())
        return fail(options.steps, "database check", {why});
    std::cout << "[seed " << options.seed << "] passed " << options.steps << " steps (" << result.restarts
              << " restarts, " << app.handoversFollowed() << " of them after a handover, at most "
              << checks.peakResidentKilobytes() / 1024 << " MB resident, the tray menu within "
              << checks.slowestTrayMenuMs() << " ms, ended " << app.lastQuitMs() << " ms after "
              << (options.endBySignal ? "SIGTERM" : "Quit") << ")" << std::endl;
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
