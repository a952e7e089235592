// Resident memory of the real executable at rest: fresh after its start, and again once the
// settings windows have been opened from the tray menu and closed, Focus turned on over two xterms
// and off again, and the launcher opened and closed, three rounds of it. What a closed window or
// a feature turned off held should be let go: the figure at rest against the fresh one. Beside
// it, what the app holds while Focus shows (the last round, before Focus goes off). With a
// compositor (xcompmgr) Focus shows the moving gradient, whose colour layers are its own windows.
// Needs an X display with a window manager and a tray (scripts/with-desktop.sh), xterm and xcompmgr.
#include "Platform/X11/XConnection.h"
#include "support/AppHomeEnvironment.h"
#include "support/AppWindows.h"
#include "support/EventPump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace vl;
using bench::waitUntil;

namespace {

constexpr uint8_t kDown = 116, kReturn = 36, kEscape = 9;
// Tray menu rows reached with Down from the top: Focus's switch, then the settings windows of
// Gestures, Magnet, Space, Focus, Slide and the switcher, and the app's own.
constexpr int kFocusRow = 2, kFirstSettingsRow = 5, kLastSettingsRow = 11;

// The app built with the benchmark, or another build of it named by VL_BENCH_APP (to compare two).
QString appExe() {
    return qEnvironmentVariable("VL_BENCH_APP", QStringLiteral(VL_BENCH_APP_EXE));
}

double residentMB(qint64 pid) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// Our windows bigger than the tray icon (menus included), but not Focus's overlays and their
// colour layers: popups wider and taller than half the screen, which come, wait hidden and go on
// their own timings.
int shownWindows(x11::XConnection& x) {
    const int width = x.screen()->width_in_pixels, height = x.screen()->height_in_pixels;
    int count = 0;
    for (const bench::AppWindow& w : bench::appWindows(x, x.root())) {
        if (w.popup && w.rect.width() > width / 2 && w.rect.height() > height / 2) continue;
        if (w.rect.width() > 64 || w.rect.height() > 64) ++count;
    }
    return count;
}

class Session {
public:
    Session(x11::XConnection& x, const QString& home) : x_(x), home_(home) {}
    ~Session() {
        if (app_.state() != QProcess::NotRunning) {
            ::kill(pid_t(app_.processId()), SIGTERM);
            if (!app_.waitForFinished(5000)) app_.kill();
        }
    }
    bool start() {
        app_.setProcessEnvironment(bench::appHomeEnvironment(home_));
        app_.setProcessChannelMode(QProcess::MergedChannels);
        app_.start(appExe(), {});
        QString output;
        return app_.waitForStarted(5000) &&
               waitUntil(
                   [&] {
                       output += QString::fromUtf8(app_.readAll());
                       return output.contains(QStringLiteral(VL_BENCH_APP_NAME " "));
                   },
                   20000);
    }
    qint64 pid() const { return app_.processId(); }
    // Down `row` times in the tray menu, then Return.
    bool trayRow(int row) {
        const auto icon = bench::trayIcon(x_);
        if (!icon) return false;
        const int before = shownWindows(x_);
        bench::clickAt(x_, icon->center(), 3);
        if (!waitUntil([&] { return shownWindows(x_) > before; }, 5000)) return false;
        QThread::msleep(300); // the menu takes the keyboard a moment after it maps
        for (int i = 0; i < row; ++i)
            bench::pressChord(x_, {kDown});
        bench::pressChord(x_, {kReturn});
        return true;
    }
    // A settings window from the tray, shown and closed as its close button does.
    bool openAndCloseSettings(int row) {
        const int before = shownWindows(x_);
        if (!trayRow(row)) return false;
        if (!waitUntil([&] { return shownWindows(x_) == before + 1; }, 10000)) return false;
        QThread::msleep(500);
        closeActiveWindow();
        return waitUntil([&] { return shownWindows(x_) == before; }, 5000);
    }
    bool openAndCloseLauncher() {
        const int before = shownWindows(x_);
        QProcess again;
        again.setProcessEnvironment(bench::appHomeEnvironment(home_));
        again.start(appExe(), {});
        if (!again.waitForFinished(10000)) return false;
        if (!waitUntil([&] { return shownWindows(x_) > before; }, 5000)) return false;
        QThread::msleep(500);
        bench::pressChord(x_, {kEscape});
        return waitUntil([&] { return shownWindows(x_) == before; }, 5000);
    }

private:
    // As the close button of the active window's title bar asks the window manager.
    void closeActiveWindow() {
        auto cookie =
            xcb_get_property(x_.get(), 0, x_.root(), x_.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 0, 1);
        x11::XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(x_.get(), cookie, nullptr));
        if (!reply || xcb_get_property_value_length(reply.get()) < 4) return;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
        event.type = x_.atom("_NET_CLOSE_WINDOW");
        event.data.data32[1] = 2; // from a user's tool
        xcb_send_event(x_.get(), 0, x_.root(),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
        x_.flush();
    }

    x11::XConnection& x_;
    QString home_;
    QProcess app_;
};

void BM_ResidentMemoryAtRest(benchmark::State& state) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) return state.SkipWithError("needs an X display");
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    const bool compositor = state.range(0) != 0;
    QProcess compositorProcess;
    if (compositor) {
        compositorProcess.start("xcompmgr", {"-n"});
        if (!compositorProcess.waitForStarted(3000)) return state.SkipWithError("no xcompmgr");
    }
    QTemporaryDir home;
    bench::writeStartedHomeSettings(
        home.path(), compositor ? R"("focusColor":{"type":"string","value":"DynamicGradient"})" : QString());
    std::vector<std::unique_ptr<QProcess>> xterms;
    for (int i = 0; i < 2; ++i) {
        xterms.push_back(std::make_unique<QProcess>());
        xterms.back()->start(
            "xterm", {"-geometry", QStringLiteral("60x16+%1+150").arg(80 + 620 * i), "-e", "sleep", "600"});
    }
    double fresh = 0, rest = 0, shown = 0;
    for (auto _ : state) {
        Session app(*x, home.path());
        if (!app.start()) return state.SkipWithError("the app did not start");
        QThread::msleep(3000);
        fresh = residentMB(app.pid());
        for (int round = 0; round < 3; ++round) {
            for (int row = kFirstSettingsRow; row <= kLastSettingsRow; ++row)
                // Again once when the click on the tray icon was lost.
                if (!app.openAndCloseSettings(row) && !app.openAndCloseSettings(row)) {
                    std::fprintf(stderr, "tray menu row %d: no settings window came and went\n", row);
                    return state.SkipWithError("a settings window did not come and go");
                }
            // Focus on over the xterms, a few front-window changes, then off.
            if (!app.trayRow(kFocusRow)) return state.SkipWithError("no tray menu for Focus");
            QThread::msleep(2000);
            for (const char* name : {"xterm", "xterm"})
                QProcess::execute(QStringLiteral("xdotool"),
                                  {"search", "--class", name, "windowactivate", "%@"});
            QThread::msleep(2000);
            shown = residentMB(app.pid());
            if (!app.trayRow(kFocusRow)) return state.SkipWithError("no tray menu for Focus");
            QThread::msleep(2000);
            if (!app.openAndCloseLauncher()) return state.SkipWithError("the launcher did not come and go");
        }
        QThread::msleep(5000);
        rest = residentMB(app.pid());
    }
    for (auto& xterm : xterms) {
        xterm->kill();
        xterm->waitForFinished(2000);
    }
    if (compositor) {
        compositorProcess.terminate();
        compositorProcess.waitForFinished(3000);
    }
    state.counters["fresh_MB"] = fresh;
    state.counters["focus_shown_MB"] = shown;
    state.counters["at_rest_MB"] = rest;
    state.counters["at_rest_over_fresh"] = fresh > 0 ? rest / fresh : 0;
}
BENCHMARK(BM_ResidentMemoryAtRest)
    ->ArgName("compositor")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
