// Start-up of the real executable to its start line and to its icon embedded in the tray, and
// its idle footprint. Needs an X display with a window manager and a tray (run through
// scripts/with-desktop.sh).
#include "Platform/X11/XConnection.h"
#include "support/AppHomeEnvironment.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <vector>

#include <xcb/xcb.h>

using namespace vl;

namespace {

// A home where onboarding is done, so the app starts straight away.
struct AppHome {
    QTemporaryDir dir;
    AppHome() { bench::writeStartedHomeSettings(dir.path()); }
    QProcessEnvironment environment() const {
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", dir.path() + "/config");
        env.insert("XDG_DATA_HOME", dir.path() + "/data");
        env.insert("XDG_RUNTIME_DIR", dir.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        return env;
    }
};

// Starts the app and waits for its start line (printed once the tray item and every feature exist).
bool startAndWait(QProcess& app, const AppHome& home, QString& output) {
    app.setProcessEnvironment(home.environment());
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(VL_BENCH_APP_EXE), {});
    if (!app.waitForStarted(5000)) return false;
    QElapsedTimer timeout;
    timeout.start();
    while (!output.contains(QStringLiteral(VL_BENCH_APP_NAME " "))) {
        if (timeout.elapsed() > 10000 || app.state() == QProcess::NotRunning) return false;
        app.waitForReadyRead(20);
        output += QString::fromUtf8(app.readAll());
    }
    return true;
}

void stop(QProcess& app) {
    ::kill(pid_t(app.processId()), SIGTERM);
    app.waitForFinished(5000);
}

long statusField(qint64 pid, const char* field) {
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// OpenGL drivers loaded at run time (the vendor-neutral dispatch libraries that Qt links are
// not counted: they are small and mapped by every Qt program): mesa's GLX and EGL vendors,
// its DRI drivers, LLVM (used by the software rasteriser) and the shared GL API table.
int openGlDriverLibraries(qint64 pid) {
    QFile maps(QString("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return -1;
    QSet<QByteArray> libraries;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QByteArray path = line.mid(line.indexOf('/'));
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        if (line.indexOf('/') < 0) continue;
        if (name.startsWith("libGLX_") || name.startsWith("libEGL_") || name.contains("_dri.so") ||
            name.startsWith("libgallium") || name.startsWith("libLLVM") || name.startsWith("libglapi"))
            libraries.insert(name);
    }
    return int(libraries.size());
}

// The app built with the benchmark, or another build of it named by VL_BENCH_APP (to compare two).
QString appExecutable() {
    return qEnvironmentVariable("VL_BENCH_APP", QStringLiteral(VL_BENCH_APP_EXE));
}

bool haveDisplay(benchmark::State& state) {
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) return true;
    state.SkipWithError("needs an X display");
    return false;
}

void BM_StartupToTrayIcon(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    for (auto _ : state) {
        AppHome home;
        QProcess app;
        QString output;
        QElapsedTimer timer;
        timer.start();
        const bool started = startAndWait(app, home, output);
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        stop(app);
        if (!started) {
            state.SkipWithError("the app did not start");
            return;
        }
    }
}
BENCHMARK(BM_StartupToTrayIcon)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Whether a window of the app's class sits inside another program's window (the tray host's),
// mapped: the icon embedded in the tray.
bool trayIconEmbedded(x11::XConnection& x, xcb_window_t parent, int depth = 0) {
    x11::XcbPtr<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), parent), nullptr));
    if (!tree) return false;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        const xcb_window_t child = children[i];
        if (depth > 0) {
            x11::XcbPtr<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), child), nullptr));
            auto cookie = xcb_get_property(x.get(), 0, child, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64);
            x11::XcbPtr<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(x.get(), cookie, nullptr));
            if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && wmClass &&
                xcb_get_property_value_length(wmClass.get()) > 0 &&
                QByteArray(static_cast<const char*>(xcb_get_property_value(wmClass.get()))) == "vantaloop")
                return true;
        }
        if (depth < 4 && trayIconEmbedded(x, child, depth + 1)) return true;
    }
    return false;
}

// From starting the executable until its icon is embedded in the tray (trayer) and mapped there,
// as the user sees it appear; read from the X server every few milliseconds. The build a user
// runs is the Release one (scripts/run.sh, build-app/): time it with
// VL_BENCH_APP=build-app/vantaloop; the tests' build beside this benchmark is less optimised.
void BM_StartupToEmbeddedTrayIcon(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    auto x = x11::XConnection::open();
    if (!x) return state.SkipWithError("no X connection");
    std::vector<double> times;
    for (auto _ : state) {
        AppHome home;
        QProcess app;
        app.setProcessEnvironment(home.environment());
        app.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer timer;
        timer.start();
        app.start(appExecutable(), {});
        bool embedded = false;
        while (!embedded && timer.elapsed() < 15000 && app.state() != QProcess::NotRunning) {
            embedded = trayIconEmbedded(*x, x->root());
            if (!embedded) QThread::msleep(3);
        }
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        stop(app);
        if (!embedded) return state.SkipWithError("no tray icon embedded");
        QThread::msleep(300);
    }
    // On a busy machine a few starts take far longer than the rest: the median says more than the mean.
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
}
BENCHMARK(BM_StartupToEmbeddedTrayIcon)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// Resident memory after start, how often the idle app is woken (context switches per second)
// and how many OpenGL driver libraries it has mapped.
void BM_IdleFootprint(benchmark::State& state) {
    if (!haveDisplay(state)) return;
    for (auto _ : state) {
        AppHome home;
        QProcess app;
        QString output;
        if (!startAndWait(app, home, output)) {
            state.SkipWithError("the app did not start");
            return;
        }
        QThread::msleep(2000);
        const long switchesBefore = statusField(app.processId(), "voluntary_ctxt_switches:");
        QThread::msleep(10000);
        const long switchesAfter = statusField(app.processId(), "voluntary_ctxt_switches:");
        state.counters["rss_MB"] = double(statusField(app.processId(), "VmRSS:")) / 1024.0;
        state.counters["idle_wakeups_per_s"] = double(switchesAfter - switchesBefore) / 10.0;
        state.counters["gl_driver_libraries"] = openGlDriverLibraries(app.processId());
        stop(app);
    }
}
BENCHMARK(BM_IdleFootprint)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
