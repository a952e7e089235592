// The whole app driven as a person drives it: the real executable from a fresh home through
// onboarding at its defaults, then a seed's steps of real input from the X server (the tray and
// its menu, clicks, drags, keys and chords, pointer motion in relative and absolute steps, another
// program's window, a workspace switch, the desktop's colour scheme switched, a monitor unplugged
// or plugged in, bursts of Focus's shortcut), with the app's invariants checked after every step (every
// window of ours whole on one of the monitors among them); at the end, its database must hold after Quit what
// it held once it had settled after the last step.
//
// ctest runs a few fixed seeds. VL_DRIVER_SEED="7 8" and VL_DRIVER_STEPS=N run other seeds and
// lengths (the same seed and length replay the same steps); VL_DRIVER_SHRINK=1 searches a failing
// run for its shortest failing prefix; VL_DRIVER_RSS_MB bounds resident memory; VL_DRIVER_HOLD_MS
// keeps the desktop as a failure left it for that long; VL_DRIVER_END=sigterm ends the run with
// SIGTERM instead of the tray's Quit (both say how long the app took to end); VL_DRIVER_BROWSER=1
// gives the new user a web link whose browser window the browser-frame steps open, move and resize;
// VL_DRIVER_REST_MEMORY=1 closes every window of ours at the end and prints the resident memory at
// rest beside the fresh figure, then again with Focus turned off (VL_DRIVER_REST_HOLD_MS then keeps
// the app at rest that long, to be looked at from outside). Only window rectangles are checked against the
// monitors: the app has no hook that lists its visible controls.
#include "App/Controller/StatusMenuModel.h"
#include "DriverRun.h"
#include "support/Display.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

#include <iostream>
#include <vector>

using namespace vl;
using namespace vl::driver;

namespace {

// Seeds that CI runs, each a short round; each of them meets the launcher with Ctrl+A early on.
// (Seed 11 does too, but now and then finds the tray menu slower than 1 s while Focus dims the
// screen: a fault of its own, run by scripts/drive-app.sh until it is mended.) Seed 14 unplugs a
// monitor and plugs it in again with our windows open. Seed 2008 starts with bursts of Focus's
// shortcut (paced, unpaced, with Alt+Tab between).
constexpr uint32_t kCiSeeds[] = {1, 2, 14, 2008};
constexpr int kCiSteps = 40;

std::vector<uint32_t> seeds() {
    const QStringList given =
        qEnvironmentVariable("VL_DRIVER_SEED").split(QRegularExpression("[ ,]+"), Qt::SkipEmptyParts);
    if (given.isEmpty()) return {std::begin(kCiSeeds), std::end(kCiSeeds)};
    std::vector<uint32_t> out;
    for (const auto& seed : given)
        out.push_back(seed.toUInt());
    return out;
}

int envInt(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// The rows of the tray menu as a new user sees it that a step may walk to: the menu's own keys
// skip separators and headers, and Quit, the last row, is left to the end of a run.
int trayRowsBeforeQuit() {
    int rows = 0;
    for (const auto& row : buildStatusMenu(StatusMenuState{}))
        if (row.kind == StatusMenuRow::Kind::Item && row.enabled && row.action != StatusMenuAction::Quit)
            ++rows;
    return rows;
}

class WholeAppDriver : public ::testing::TestWithParam<uint32_t> {};

} // namespace

TEST_P(WholeAppDriver, RunsTheSeedWithEveryInvariantHeld) {
    VL_REQUIRE_DISPLAY();
    auto x = x11::XConnection::open();
    ASSERT_NE(x, nullptr);
    RunOptions options;
    options.seed = GetParam();
    options.steps = envInt("VL_DRIVER_STEPS", kCiSteps);
    options.trayRows = trayRowsBeforeQuit();
    options.endBySignal = qEnvironmentVariable("VL_DRIVER_END") == QLatin1String("sigterm");
    // The app idles near 55 MB; a browser window brings its page engine in, well under this.
    options.limits.residentKilobytes = qint64(envInt("VL_DRIVER_RSS_MB", 400)) * 1024;

    const RunResult result = runDriver(*x, options);
    if (result.passed()) return;
    const int failing = std::min(result.failedAt + 1, options.steps);
    QString replay = QStringLiteral("VL_DRIVER_SEED=%1 VL_DRIVER_STEPS=%2").arg(options.seed).arg(failing);
    if (qEnvironmentVariableIntValue("VL_DRIVER_SHRINK") == 1) {
        const int shortest = shortestFailingPrefix(*x, options, failing);
        replay = QStringLiteral("VL_DRIVER_SEED=%1 VL_DRIVER_STEPS=%2").arg(options.seed).arg(shortest);
    }
    ADD_FAILURE() << "seed " << options.seed << ", after step " << result.failedAt << " (" << result.step
                  << "):\n"
                  << result.fault.toStdString() << "\nreplay with " << replay.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeAppDriver, ::testing::ValuesIn(seeds()),
                         [](const auto& seed) { return "Seed" + std::to_string(seed.param); });
