// The tray menu of the real executable, timed from a right click on its icon until the app's menu
// is mapped, read from the X server: at rest, and right after Focus comes up without a compositor.
// The menu is opened once before the rounds, so its first build is not in the figures. Needs an X
// display with a window manager and a tray (scripts/with-desktop.sh); the Focus rounds need
// xterm. The X server's, the window manager's and the tray host's own delays are in the figures,
// as the user meets them. Left out: a compositor (none runs on the test desktop).
#include "support/AppHomeEnvironment.h"
#include "support/AppWindows.h"
#include "support/EventPump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <optional>
#include <vector>

using namespace vl;

namespace {

constexpr uint8_t kControlL = 37, kAltL = 64, kF = 41, kEscape = 9;

// A home where onboarding is done and Focus is on Control+Alt+F.
struct FocusHome {
    QTemporaryDir dir;
    FocusHome() {
        bench::writeStartedHomeSettings(dir.path(),
                                        R"("focusShortcutKey":{"type":"uint","value":"3"},)"
                                        R"("focusShortcutFlags":{"type":"uint","value":"786432"})");
    }
};

// The app, started and with its icon in the tray; ended by SIGTERM when it goes.
struct RunningApp {
    FocusHome home;
    QProcess process;
    ~RunningApp() {
        if (process.state() == QProcess::NotRunning) return;
        ::kill(pid_t(process.processId()), SIGTERM);
        process.waitForFinished(5000);
    }
    bool start() {
        process.setProcessEnvironment(bench::appHomeEnvironment(home.dir.path()));
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(VL_BENCH_APP_EXE), {});
        if (!process.waitForStarted(5000)) return false;
        QString output;
        return bench::pumpUntil(
            [&] {
                output += QString::fromUtf8(process.readAll());
                return output.contains(QStringLiteral(VL_BENCH_APP_NAME " "));
            },
            15000);
    }
};

// A window of the app that covers nearly the whole screen: the Focus overlay.
bool overlayShown(x11::XConnection& x, QSize screen) {
    for (const auto& w : bench::appWindows(x, x.root()))
        if (w.rect.width() * 10 >= screen.width() * 9 && w.rect.height() * 10 >= screen.height() * 9)
            return true;
    return false;
}

QSize screenSize(x11::XConnection& x) {
    x11::XcbPtr<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), x.root()), nullptr));
    return root ? QSize(root->width, root->height) : QSize();
}

// The app's windows mapped now.
QSet<xcb_window_t> shownIds(x11::XConnection& x) {
    QSet<xcb_window_t> ids;
    for (const auto& w : bench::appWindows(x, x.root()))
        ids.insert(w.id);
    return ids;
}

// A menu of the app that was not mapped before: override-redirect, taller than a row or two and
// not the Focus overlay (which is override-redirect too).
std::optional<xcb_window_t> newMenu(x11::XConnection& x, const QSet<xcb_window_t>& before, QSize screen) {
    for (const auto& w : bench::appWindows(x, x.root()))
        if (w.popup && w.rect.height() >= 60 && w.rect.width() < screen.width() && !before.contains(w.id))
            return w.id;
    return std::nullopt;
}

// The menu takes the keyboard a moment after it maps: an Escape before that is pressed again.
bool closeMenu(x11::XConnection& x, xcb_window_t menu) {
    for (int escape = 0; escape < 3 && shownIds(x).contains(menu); ++escape) {
        bench::pressChord(x, {kEscape});
        bench::pumpUntil([&] { return !shownIds(x).contains(menu); }, 1000);
    }
    return !shownIds(x).contains(menu);
}

// The app started, its icon found and its menu opened and closed once; false with the reason
// given to the state when any of it fails.
bool appWithItsMenuBuilt(benchmark::State& state, x11::XConnection& x, RunningApp& app, QRect& icon) {
    if (!app.start()) return state.SkipWithError("the app did not start"), false;
    std::optional<QRect> found;
    if (!bench::pumpUntil(
            [&] {
                found = bench::trayIcon(x);
                return found.has_value();
            },
            10000))
        return state.SkipWithError("no tray icon"), false;
    icon = *found;
    const QSet<xcb_window_t> before = shownIds(x);
    const QSize screen = screenSize(x);
    std::optional<xcb_window_t> menu;
    // The first click can land before the icon takes input.
    for (int attempt = 0; attempt < 5 && !menu; ++attempt) {
        bench::clickAt(x, icon.center(), 3);
        bench::pumpUntil(
            [&] {
                menu = newMenu(x, before, screen);
                return menu.has_value();
            },
            2000);
    }
    if (!menu || !closeMenu(x, *menu))
        return state.SkipWithError("the tray menu did not open and close"), false;
    return true;
}

// One right click on the icon, the menu that came and how many milliseconds after the click.
struct Opened {
    xcb_window_t menu;
    double ms;
};
std::optional<Opened> menuAfterClick(x11::XConnection& x, QRect icon) {
    const QSet<xcb_window_t> before = shownIds(x);
    const QSize screen = screenSize(x);
    QElapsedTimer click;
    click.start();
    bench::clickAt(x, icon.center(), 3);
    std::optional<xcb_window_t> menu;
    bench::pumpUntil(
        [&] {
            menu = newMenu(x, before, screen);
            return menu.has_value();
        },
        10000);
    if (!menu) return std::nullopt;
    return Opened{*menu, double(click.nsecsElapsed()) / 1e6};
}

void reportSlowest(benchmark::State& state, std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    if (samples.empty()) return;
    state.counters["max_ms"] = samples.back();
    state.counters["median_ms"] = samples[samples.size() / 2];
}

// The idle app: the menu on a click, as the user opens it at any moment.
void BM_TrayMenuOnAClick(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X display");
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    RunningApp app;
    QRect icon;
    if (!appWithItsMenuBuilt(state, *x, app, icon)) return;
    std::vector<double> samples;
    for (auto _ : state) {
        const auto opened = menuAfterClick(*x, icon);
        if (!opened) return state.SkipWithError("the tray menu did not open on the click");
        state.SetIterationTime(opened->ms / 1000);
        samples.push_back(opened->ms);
        if (!closeMenu(*x, opened->menu)) return state.SkipWithError("the tray menu did not close on Escape");
        bench::pumpUntil([] { return false; }, 300); // apart from the last, not a double click
    }
    reportSlowest(state, samples);
}
BENCHMARK(BM_TrayMenuOnAClick)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Focus is turned on by its hotkey (Control+Alt+F) with a terminal in front, and as soon as the
// overlay covers the screen the icon is clicked. Each round turns Focus on afresh (a new overlay,
// nothing drawn yet), as a user does.
void BM_TrayMenuRightAfterFocusComesUp(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X display");
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    const QSize screen = screenSize(*x);
    RunningApp app;
    QRect icon;
    if (!appWithItsMenuBuilt(state, *x, app, icon)) return;
    // A window in front for Focus to keep bright; the rest of the screen is dimmed.
    QProcess xterm;
    xterm.start("xterm", {"-T", "tray-menu-bench-front", "-geometry", "80x24+300+200", "-e", "sleep", "600"});
    if (!xterm.waitForStarted(5000)) return state.SkipWithError("xterm is not installed");
    bench::pumpUntil([] { return false; }, 1000); // the terminal maps and takes the focus
    std::vector<double> samples;
    for (auto _ : state) {
        bench::pressChord(*x, {kControlL, kAltL, kF});
        if (!bench::pumpUntil([&] { return overlayShown(*x, screen); }, 5000))
            return state.SkipWithError("Focus did not come up");
        const auto opened = menuAfterClick(*x, icon);
        if (!opened) return state.SkipWithError("the tray menu did not open on the click");
        state.SetIterationTime(opened->ms / 1000);
        samples.push_back(opened->ms);
        if (!closeMenu(*x, opened->menu)) return state.SkipWithError("the tray menu did not close on Escape");
        bench::pressChord(*x, {kControlL, kAltL, kF});
        if (!bench::pumpUntil([&] { return !overlayShown(*x, screen); }, 5000))
            return state.SkipWithError("Focus did not go");
    }
    xterm.kill();
    xterm.waitForFinished(3000);
    reportSlowest(state, samples);
}
BENCHMARK(BM_TrayMenuRightAfterFocusComesUp)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
