// The launcher and the switcher against the programs people would pick instead, on one desktop
// in one run (run through scripts/with-desktop.sh: Xvfb + openbox), with 300 installed
// applications and 30 xterms open. Our launcher: a double tap of Super until its window maps;
// `rofi -show drun`: from starting the program (as a key binding of the desktop would) until its
// window maps. Our switcher: Super+Tab until its panel maps; `alttab` (running, bound to
// Super+Tab once our app has ended): the same keys until its window maps. Each side's median over
// the rounds, and ours over theirs. Timed on the benchmark's own X connection from sending the
// key (or starting rofi) to the map notification of a window larger than a menu: the key
// delivery, the app's work and the server's map are in the figure, painting is not. The peers'
// side is skipped, with a message, where the program is not installed (scripts/packages.txt
// lists both). VL_BENCH_ROUNDS sets the rounds (10); VL_BENCH_SHOW_LOG prints each map seen and
// the app's output.
#include "Platform/X11/XConnection.h"

#include "support/AppHomeEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <vector>

using namespace vl;

namespace {

constexpr uint8_t kSuperL = 133, kTab = 23, kEscape = 9;
constexpr int kApps = 300, kTerminals = 30, kRounds = 10;
int rounds() {
    return qEnvironmentVariableIntValue("VL_BENCH_ROUNDS") > 0
               ? qEnvironmentVariableIntValue("VL_BENCH_ROUNDS")
               : kRounds;
}

// A home where onboarding is done, the switcher is on Super+Tab, and 300 applications are installed.
struct PeersHome {
    QTemporaryDir dir;
    PeersHome() {
        bench::writeStartedHomeSettings(dir.path(),
                                        R"("switcherShortcutKey":{"type":"uint","value":"48"},)"
                                        R"("switcherShortcutFlags":{"type":"uint","value":"1048576"})");
        const QString applications = dir.path() + "/data/applications";
        QDir().mkpath(applications);
        for (int i = 0; i < kApps; ++i) {
            QFile entry(applications + QString("/bench-app-%1.desktop").arg(i, 3, 10, QChar('0')));
            if (entry.open(QIODevice::WriteOnly))
                entry.write(QString("[Desktop Entry]\nType=Application\nName=Bench Application %1\n"
                                    "Comment=One of the benchmark's applications\nExec=true\n"
                                    "Icon=utilities-terminal\nCategories=Utility;\n")
                                .arg(i)
                                .toUtf8());
        }
    }
    QProcessEnvironment environment() const { return bench::appHomeEnvironment(dir.path()); }
};

// Map and unmap notifications of the root's children, on a connection of the benchmark's own.
class MapWatch {
public:
    explicit MapWatch(x11::XConnection& x) : x_(x) {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_.get(), x_.root(), XCB_CW_EVENT_MASK, &mask);
        x_.flush();
    }
    void drain() {
        while (auto* event = xcb_poll_for_event(x_.get()))
            free(event);
    }
    // The first window larger than a menu mapped within `ms`, with the time it took since `since`.
    std::optional<xcb_window_t> waitForMap(const QElapsedTimer& since, int ms, double& elapsedMs) {
        return waitFor(XCB_MAP_NOTIFY, XCB_NONE, since, ms, elapsedMs);
    }
    // How many windows larger than a menu mapped, waiting until `count` have or `ms` passed.
    int waitForMaps(int count, int ms) {
        QElapsedTimer since;
        since.start();
        int mapped = 0;
        double unused = 0;
        while (mapped < count && waitForMap(since, ms, unused))
            ++mapped;
        return mapped;
    }
    bool waitForUnmap(xcb_window_t window, int ms) {
        QElapsedTimer since;
        since.start();
        double unused = 0;
        return waitFor(XCB_UNMAP_NOTIFY, window, since, ms, unused).has_value();
    }

private:
    std::optional<xcb_window_t> waitFor(uint8_t type, xcb_window_t which, const QElapsedTimer& since, int ms,
                                        double& elapsedMs) {
        while (since.elapsed() < ms) {
            std::unique_ptr<xcb_generic_event_t, decltype(&free)> event(xcb_poll_for_event(x_.get()), &free);
            if (!event) {
                pollfd fd{xcb_get_file_descriptor(x_.get()), POLLIN, 0};
                ::poll(&fd, 1, 5);
                continue;
            }
            const uint8_t kind = event->response_type & 0x7f;
            if (kind != type) continue;
            const xcb_window_t window =
                type == XCB_MAP_NOTIFY ? reinterpret_cast<xcb_map_notify_event_t*>(event.get())->window
                                       : reinterpret_cast<xcb_unmap_notify_event_t*>(event.get())->window;
            if (which != XCB_NONE) {
                if (window == which) return window;
                continue;
            }
            elapsedMs = double(since.nsecsElapsed()) / 1e6;
            x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(x_.get(), xcb_get_geometry(x_.get(), window), nullptr));
            if (qEnvironmentVariableIsSet("VL_BENCH_SHOW_LOG") && geometry)
                fprintf(stderr, "mapped 0x%x %dx%d after %.1f ms\n", window, geometry->width,
                        geometry->height, elapsedMs);
            if (geometry && geometry->width >= 200 && geometry->height >= 60) return window;
        }
        return std::nullopt;
    }

    x11::XConnection& x_;
};

void key(x11::XConnection& x, uint8_t type, uint8_t code) {
    xcb_test_fake_input(x.get(), type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

void pause(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Our launcher: two taps of Super (as a person types them), timed from the second release.
std::optional<double> openOurLauncher(x11::XConnection& x, MapWatch& watch) {
    watch.drain();
    key(x, XCB_KEY_PRESS, kSuperL);
    pause(30);
    key(x, XCB_KEY_RELEASE, kSuperL);
    pause(60);
    key(x, XCB_KEY_PRESS, kSuperL);
    pause(30);
    QElapsedTimer timer;
    timer.start();
    key(x, XCB_KEY_RELEASE, kSuperL);
    double ms = 0;
    const auto window = watch.waitForMap(timer, 3000, ms);
    if (!window) return std::nullopt;
    pause(300);
    key(x, XCB_KEY_PRESS, kEscape);
    key(x, XCB_KEY_RELEASE, kEscape);
    watch.waitForUnmap(*window, 3000);
    pause(400); // past the time in which a reopen after a hide is ignored
    return ms;
}

// A switcher on Super+Tab: timed from the Tab press; releasing Super picks a window and closes it.
std::optional<double> openSwitcher(x11::XConnection& x, MapWatch& watch) {
    watch.drain();
    key(x, XCB_KEY_PRESS, kSuperL);
    pause(50);
    QElapsedTimer timer;
    timer.start();
    key(x, XCB_KEY_PRESS, kTab);
    double ms = 0;
    const auto window = watch.waitForMap(timer, 3000, ms);
    key(x, XCB_KEY_RELEASE, kTab);
    pause(200);
    key(x, XCB_KEY_RELEASE, kSuperL);
    if (!window) return std::nullopt;
    watch.waitForUnmap(*window, 3000);
    pause(300);
    return ms;
}

// rofi's launcher, started as a key binding would start it; ended again once it has mapped.
std::optional<double> openRofi(const PeersHome& home, MapWatch& watch) {
    watch.drain();
    QProcess rofi;
    rofi.setProcessEnvironment(home.environment());
    QElapsedTimer timer;
    timer.start();
    rofi.start(QStringLiteral("rofi"), {QStringLiteral("-show"), QStringLiteral("drun")});
    double ms = 0;
    const auto window = watch.waitForMap(timer, 5000, ms);
    rofi.terminate();
    if (!rofi.waitForFinished(3000)) rofi.kill();
    rofi.waitForFinished(1000);
    pause(200);
    if (!window) return std::nullopt;
    return ms;
}

void BM_LauncherAndSwitcherAgainstPeers(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X display");
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    const bool haveRofi = !QStandardPaths::findExecutable(QStringLiteral("rofi")).isEmpty();
    const bool haveAlttab = !QStandardPaths::findExecutable(QStringLiteral("alttab")).isEmpty();
    if (!haveRofi || !haveAlttab)
        fprintf(stderr, "peers missing (%s%s): their side is skipped; scripts/packages.txt lists them\n",
                haveRofi ? "" : "rofi ", haveAlttab ? "" : "alttab");
    PeersHome home;
    std::vector<std::unique_ptr<QProcess>> terminals;
    {
        MapWatch watch(*x);
        for (int i = 0; i < kTerminals; ++i) {
            auto terminal = std::make_unique<QProcess>();
            // A shell that reads no start-up files: the login shell's (a version manager's hooks,
            // say) would keep the machine busy through the rounds, in ours and the peers' alike.
            terminal->start(QStringLiteral("xterm"),
                            {QStringLiteral("-geometry"),
                             QString("60x10+%1+%2").arg(40 + 20 * i).arg(40 + 15 * i), QStringLiteral("-e"),
                             QStringLiteral("sh")});
            terminals.push_back(std::move(terminal));
        }
        if (watch.waitForMaps(kTerminals, 30000) < kTerminals)
            return state.SkipWithError("the terminals did not map");
    }
    std::vector<double> launcher, rofi, switcher, alttab;
    for (auto _ : state) {
        MapWatch watch(*x);
        QProcess app;
        app.setProcessEnvironment(home.environment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(QStringLiteral(VL_BENCH_APP_EXE), {});
        QString output;
        QElapsedTimer started;
        started.start();
        while (!output.contains(QStringLiteral(VL_BENCH_APP_NAME " ")) && started.elapsed() < 15000 &&
               app.state() != QProcess::NotRunning) {
            app.waitForReadyRead(20);
            output += QString::fromUtf8(app.readAll());
        }
        if (!output.contains(QStringLiteral(VL_BENCH_APP_NAME " ")))
            return state.SkipWithError("the app did not start");
        pause(2000); // the launcher's store and the applications are read
        // A first opening of each, not counted: the first show builds the windows.
        openOurLauncher(*x, watch);
        openSwitcher(*x, watch);
        for (int round = 0; round < rounds(); ++round) {
            if (const auto ms = openOurLauncher(*x, watch)) launcher.push_back(*ms);
            if (haveRofi)
                if (const auto ms = openRofi(home, watch)) rofi.push_back(*ms);
            if (const auto ms = openSwitcher(*x, watch)) switcher.push_back(*ms);
        }
        ::kill(pid_t(app.processId()), SIGTERM);
        if (!app.waitForFinished(10000)) app.kill();
        if (qEnvironmentVariableIsSet("VL_BENCH_SHOW_LOG"))
            fprintf(stderr, "%s\n", qPrintable(output + QString::fromUtf8(app.readAll())));
        if (haveAlttab) {
            // Bound to the keys our switcher had; openbox keeps Alt+Tab.
            QProcess peer;
            peer.setProcessEnvironment(home.environment());
            peer.start(QStringLiteral("alttab"), {QStringLiteral("-mk"), QStringLiteral("Super_L"),
                                                  QStringLiteral("-kk"), QStringLiteral("Tab")});
            pause(1500);
            openSwitcher(*x, watch);
            for (int round = 0; round < rounds(); ++round)
                if (const auto ms = openSwitcher(*x, watch)) alttab.push_back(*ms);
            peer.terminate();
            if (!peer.waitForFinished(3000)) peer.kill();
        }
    }
    for (auto& terminal : terminals) {
        terminal->terminate();
        terminal->waitForFinished(3000);
    }
    fprintf(stderr, "rounds: launcher %zu, rofi %zu, switcher %zu, alttab %zu\n", launcher.size(),
            rofi.size(), switcher.size(), alttab.size());
    if (launcher.empty() || switcher.empty()) return state.SkipWithError("our windows did not map");
    state.counters["launcher_median_ms"] = median(launcher);
    state.counters["switcher_median_ms"] = median(switcher);
    if (!rofi.empty()) {
        state.counters["rofi_median_ms"] = median(rofi);
        state.counters["launcher_over_rofi"] = median(launcher) / median(rofi);
    }
    if (!alttab.empty()) {
        state.counters["alttab_median_ms"] = median(alttab);
        state.counters["switcher_over_alttab"] = median(switcher) / median(alttab);
    }
    fprintf(
        stderr,
        "launcher %.1f ms against rofi %.1f ms (%.2fx); switcher %.1f ms against alttab %.1f ms (%.2fx)\n",
        median(launcher), median(rofi), rofi.empty() ? 0.0 : median(launcher) / median(rofi),
        median(switcher), median(alttab), alttab.empty() ? 0.0 : median(switcher) / median(alttab));
}
BENCHMARK(BM_LauncherAndSwitcherAgainstPeers)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
