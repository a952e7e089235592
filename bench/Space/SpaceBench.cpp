// Capture of 100 windows, and restore of a 30-window snapshot of 10 applications whose
// windows all exist, on the simulated desktop and, through scripts/with-desktop.sh, on the
// real one. A restore is timed from the start of the run (after the loader's start delay,
// which is left out) until the run has finished and every frame, read back from the window
// system, is where the snapshot puts it; events are processed throughout, as in the app.
// On the real desktop each application is a process of its own with three windows.
// Goals: capture under 50 ms; restore under 500 ms.
#include "Platform/AppOpener.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Space/LiveDesktop.h"
#include "Space/SpaceCapture.h"
#include "Space/SpaceGeometry.h"
#include "Space/SpaceRestore.h"

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace vl;

namespace {

constexpr int appCount = 10;

QRectF benchFrame(int i) {
    return QRectF(20 + (i * 37) % 1500, 40 + (i * 23) % 800, 240, 160);
}

std::shared_ptr<sim::SimDesktop> simDesktop(int windows) {
    auto desktop = std::make_shared<sim::SimDesktop>();
    desktop->addScreen({0, 0, 1920, 1080}, {0, 25, 1920, 1055});
    for (int app = 0; app < appCount; ++app)
        desktop->addApp({100 + app, "org.bench.App" + QString::number(app), "App", "/usr/bin/app",
                         RunningApp::Policy::Regular});
    for (int i = 0; i < windows; ++i) {
        sim::SimWindow w;
        w.pid = 100 + i % appCount;
        w.title = "window " + QString::number(i);
        w.frame = benchFrame(i);
        desktop->addWindow(w);
    }
    return desktop;
}

// One client process with its own X connection and windows, as an application would be; it
// lives until the parent closes the pipe it waits on.
void runClient(int app, int firstWindow, int windows) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) _exit(1);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return value;
    };
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t netWmPid = atom("_NET_WM_PID");
    const std::uint32_t pid = std::uint32_t(getpid());
    const QByteArray wmClass =
        "bench" + QByteArray::number(app) + '\0' + "VlBench" + QByteArray::number(app) + '\0';
    for (int i = firstWindow; i < firstWindow + windows; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        const QRectF frame = benchFrame(i);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, std::int16_t(frame.x()), std::int16_t(frame.y()),
                          std::uint16_t(frame.width()), std::uint16_t(frame.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const QByteArray title = "space bench " + QByteArray::number(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmName, utf8, 8, std::uint32_t(title.size()),
                            title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(wmClass.size()), wmClass.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, w);
    }
    xcb_flush(c);
}

// Started again as a client (below), this program only makes its windows and waits for its
// input to close; a fork of the benchmark itself could inherit a lock held by another thread.
const bool clientMode = [] {
    const QByteArray clientArgs = qgetenv("VL_SPACE_BENCH_CLIENT");
    if (clientArgs.isEmpty()) return false;
    const QList<QByteArray> parts = clientArgs.split(',');
    if (parts.size() != 3) _exit(2);
    runClient(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    _exit(0); // closing the connection takes the windows away
}();

// Ten applications of three windows each, every one a process of its own.
class ClientProcesses {
public:
    explicit ClientProcesses(int windows) {
        const int perApp = windows / appCount;
        for (int app = 0; app < appCount; ++app) {
            auto process = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VL_SPACE_BENCH_CLIENT", QString("%1,%2,%3").arg(app).arg(app * perApp).arg(perApp));
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::ForwardedChannels);
            process->start(QCoreApplication::applicationFilePath(), {});
            if (!process->waitForStarted()) return;
            children_.push_back(std::move(process));
        }
        ok_ = true;
    }
    ~ClientProcesses() {
        for (const auto& child : children_) {
            child->closeWriteChannel();
            child->waitForFinished();
        }
    }
    bool ok() const { return ok_ && !clientMode; }

private:
    std::vector<std::unique_ptr<QProcess>> children_;
    bool ok_ = false;
};

std::shared_ptr<x11::X11WindowSystem> realDesktop(int windows, std::unique_ptr<ClientProcesses>& clients,
                                                  benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display (run through scripts/with-desktop.sh)");
        return nullptr;
    }
    auto system = x11::X11WindowSystem::open();
    clients = std::make_unique<ClientProcesses>(windows);
    if (!system || !clients->ok()) {
        state.SkipWithError("cannot open the X display or start the client processes");
        return nullptr;
    }
    // Until the window manager has mapped them all.
    QElapsedTimer waited;
    waited.start();
    while (int(LiveDesktop::read(*system).windows().size()) < windows && waited.elapsed() < 10000) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return system;
}

void capture(benchmark::State& state, WindowSystem& system) {
    for (auto _ : state) {
        const SpaceTable space = captureLayout(LiveDesktop::read(system), system.screens(), {0, 0},
                                               SpaceScreen::all, "bench", SpaceFocusMode::keep, 0);
        benchmark::DoNotOptimize(space.windows.size());
    }
}

// The live windows as a snapshot that names each by its title, and the same layout moved.
struct Layouts {
    SpaceTable here;
    SpaceTable moved;
};
Layouts layoutsOf(WindowSystem& system) {
    const auto sorted = SpaceGeometry::sortedScreens(system.screens());
    Layouts layouts;
    for (SpaceTable* space : {&layouts.here, &layouts.moved}) {
        space->version = kCurrentSpaceVersion;
        for (std::size_t i = 0; i < sorted.size(); ++i)
            space->screens.append({qint64(i), sorted[i].frame, i == 0});
    }
    const LiveDesktop desktop = LiveDesktop::read(system);
    for (const LiveWindow& live : desktop.windows()) {
        WindowSnapshot saved;
        saved.bundleIdentifier = live.appId;
        saved.appName = live.appName;
        saved.title = live.title;
        saved.screenIndex = SpaceGeometry::screenIndexOfWindow(live.frame, sorted);
        saved.relativeFrame = SpaceGeometry::relativeFrame(int(saved.screenIndex), live.frame, sorted);
        layouts.here.windows.append(saved);
        saved.relativeFrame.translate(15, 10);
        layouts.moved.windows.append(saved);
    }
    return layouts;
}

// Every saved window stands where the snapshot puts it, read back in one window-list read.
bool framesApplied(WindowSystem& system, const SpaceTable& space) {
    const auto sorted = SpaceGeometry::sortedScreens(system.screens());
    std::map<qint64, int> identity;
    for (int i = 0; i < int(sorted.size()); ++i)
        identity[i] = i;
    std::map<QString, QRectF> targets;
    for (const WindowSnapshot& saved : space.windows)
        if (const auto target = SpaceGeometry::targetFrame(saved, identity, sorted))
            targets[saved.title.value_or(QString())] = *target;
    const auto list = system.windowList(WindowSystem::ListScope::All);
    if (!list) return false;
    std::size_t matched = 0;
    for (const WindowInfo& info : *list) {
        const auto target = targets.find(info.name.value_or(QString()));
        if (target == targets.end()) continue;
        if (!SpaceGeometry::withinTolerance(info.bounds, target->second)) return false;
        ++matched;
    }
    return matched == targets.size();
}

// Every round moves all the windows: the layouts alternate.
void restore(benchmark::State& state, WindowSystem& system) {
    const Layouts layouts = layoutsOf(system);
    int round = 0;
    int timeouts = 0;
    for (auto _ : state) {
        const SpaceTable& target = ++round % 2 ? layouts.moved : layouts.here;
        const auto started = std::chrono::steady_clock::now();
        SpaceRestore run(target, SpaceRestoreMode::keep, system, AppOpener::shared());
        bool finished = false;
        QObject::connect(&run, &SpaceRestore::finished, [&finished] { finished = true; });
        run.start();
        QElapsedTimer waited;
        waited.start();
        while (!(finished && framesApplied(system, target))) {
            if (waited.elapsed() > 5000) {
                ++timeouts;
                break;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["windows"] = double(layouts.here.windows.size());
    state.counters["timeouts"] = double(timeouts);
}

void BM_CaptureSim100(benchmark::State& state) {
    auto desktop = simDesktop(100);
    capture(state, *desktop);
}

void BM_RestoreSim30(benchmark::State& state) {
    auto desktop = simDesktop(30);
    restore(state, *desktop);
}

void BM_CaptureX11_100(benchmark::State& state) {
    std::unique_ptr<ClientProcesses> clients;
    if (auto system = realDesktop(100, clients, state)) capture(state, *system);
}

void BM_RestoreX11_30(benchmark::State& state) {
    std::unique_ptr<ClientProcesses> clients;
    if (auto system = realDesktop(30, clients, state)) restore(state, *system);
}

} // namespace

BENCHMARK(BM_CaptureSim100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreSim30)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
BENCHMARK(BM_CaptureX11_100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreX11_30)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
