// Capture of 100 windows and restore of a 30-window snapshot whose applications all run,
// on the simulated desktop and, through scripts/with-desktop.sh, on the real one.
// Goals: capture under 50 ms; restore under 500 ms from the request to the last frame set.
#include "Platform/AppOpener.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Platform/X11/XConnection.h"
#include "Space/LiveDesktop.h"
#include "Space/SpaceCapture.h"
#include "Space/SpaceRestore.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QThread>

#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace vl;

namespace {

std::shared_ptr<sim::SimDesktop> simDesktop(int windows) {
    auto desktop = std::make_shared<sim::SimDesktop>();
    desktop->addScreen({0, 0, 1920, 1080}, {0, 25, 1920, 1055});
    for (int app = 0; app < 10; ++app)
        desktop->addApp({100 + app, "org.bench.App" + QString::number(app), "App", "/usr/bin/app",
                         RunningApp::Policy::Regular});
    for (int i = 0; i < windows; ++i) {
        sim::SimWindow w;
        w.pid = 100 + i % 10;
        w.title = "window " + QString::number(i);
        w.frame = QRectF(20 + (i * 37) % 1500, 40 + (i * 23) % 800, 240, 160);
        desktop->addWindow(w);
    }
    return desktop;
}

// Client windows of a connection of our own, owned (by their pid property) by our parent
// process, so that they do not count as this program's windows.
class ClientWindows {
public:
    explicit ClientWindows(int count) : connection_(x11::XConnection::open()) {
        if (!connection_) return;
        xcb_connection_t* c = connection_->get();
        const std::uint32_t pid = std::uint32_t(getppid());
        for (int i = 0; i < count; ++i) {
            const xcb_window_t w = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, w, connection_->root(),
                              std::int16_t(20 + (i * 37) % 1500), std::int16_t(40 + (i * 23) % 800), 240, 160,
                              0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            const QByteArray title = "space bench " + QByteArray::number(i);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, connection_->atom("_NET_WM_NAME"),
                                connection_->atom("UTF8_STRING"), 8, std::uint32_t(title.size()),
                                title.data());
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 16,
                                "bench\0VlBench\0\0");
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, connection_->atom("_NET_WM_PID"),
                                XCB_ATOM_CARDINAL, 32, 1, &pid);
            xcb_map_window(c, w);
            windows_.push_back(w);
        }
        xcb_flush(c);
    }
    ~ClientWindows() {
        if (!connection_) return;
        for (const xcb_window_t w : windows_)
            xcb_destroy_window(connection_->get(), w);
        xcb_flush(connection_->get());
    }
    bool ok() const { return connection_ != nullptr; }

private:
    std::unique_ptr<x11::XConnection> connection_;
    std::vector<xcb_window_t> windows_;
};

std::shared_ptr<x11::X11WindowSystem> realDesktop(int windows, std::unique_ptr<ClientWindows>& clients,
                                                  benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display (run through scripts/with-desktop.sh)");
        return nullptr;
    }
    auto system = x11::X11WindowSystem::open();
    clients = std::make_unique<ClientWindows>(windows);
    if (!system || !clients->ok()) {
        state.SkipWithError("cannot open the X display");
        return nullptr;
    }
    // Until the window manager has mapped them all.
    for (int i = 0; i < 200 && int(LiveDesktop::read(*system).windows().size()) < windows; ++i)
        QThread::msleep(10);
    return system;
}

void capture(benchmark::State& state, WindowSystem& system) {
    for (auto _ : state) {
        const SpaceTable space = captureLayout(LiveDesktop::read(system), system.screens(), {0, 0},
                                               SpaceScreen::all, "bench", SpaceFocusMode::keep, 0);
        benchmark::DoNotOptimize(space.windows.size());
    }
}

// Every window is saved somewhere else than it is, so the restore moves all of them.
void restore(benchmark::State& state, WindowSystem& system) {
    const SpaceTable captured = captureLayout(LiveDesktop::read(system), system.screens(), {0, 0},
                                              SpaceScreen::all, "bench", SpaceFocusMode::keep, 0);
    SpaceTable moved = captured;
    for (auto& w : moved.windows)
        w.relativeFrame.translate(15, 10);
    int round = 0;
    for (auto _ : state) {
        SpaceRestore run(++round % 2 ? moved : captured, SpaceRestoreMode::keep, system, AppOpener::shared());
        run.start();
        benchmark::DoNotOptimize(run.isFinished());
    }
    state.counters["windows"] = double(captured.windows.size());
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
    std::unique_ptr<ClientWindows> clients;
    if (auto system = realDesktop(100, clients, state)) capture(state, *system);
}

void BM_RestoreX11_30(benchmark::State& state) {
    std::unique_ptr<ClientWindows> clients;
    if (auto system = realDesktop(30, clients, state)) restore(state, *system);
}

} // namespace

BENCHMARK(BM_CaptureSim100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreSim30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureX11_100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreX11_30)->Unit(benchmark::kMillisecond);
