// The cost of one pointer movement while a window is dragged with all nine grids on, in process
// on the simulated desktop (goal: under 20 µs for snapping plus the move request), and the same
// drag on a real X desktop fed 1,000 movements a second (goal: the window keeps up, no backlog),
// with the X server round trips the program makes per movement it handles (goal: one, the
// pointer query; the move itself is a request without a reply).
#include "Base/NotificationCenter.h"
#include "Base/SettingsStore.h"
#include "Input/InputEventManager.h"
#include "Magnet/Magnet.h"
#include "Magnet/MagnetGeometry.h"
#include "Magnet/MagnetMonitor.h"
#include "Magnet/WindowMagnet.h"
#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/SimInput.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11WindowSystem.h"
#include "XRoundTrips.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace vl;

namespace {

const std::vector<ScreenRect> kScreens{{{0, 0, 1920, 1080}, {0, 24, 1920, 1056}},
                                       {{1920, 0, 2560, 1440}, {1920, 0, 2560, 1400}}};

void allGridsOn() {
    for (const GridType type : kAllGridTypes)
        SettingsStore::shared().setValue(gridKey(type), true);
}

void BM_SnapOriginAllGrids(benchmark::State& state) {
    const QRectF area = WindowMagnet::snappingArea(kScreens[0]);
    double x = 100;
    for (auto _ : state) {
        x = x > 1500 ? 100 : x + 3;
        benchmark::DoNotOptimize(WindowMagnet::snapOrigin({x, 300, 640, 480}, area, GridSet::all()));
    }
}
BENCHMARK(BM_SnapOriginAllGrids);

void BM_DragOriginAllGridsTwoScreens(benchmark::State& state) {
    const QRectF start(100, 100, 640, 480);
    double dx = 0;
    for (auto _ : state) {
        dx = dx > 2500 ? 0 : dx + 7;
        benchmark::DoNotOptimize(
            MagnetGeometry::dragOrigin(start, {400, 300}, {400 + dx, 310}, kScreens, GridSet::all()));
    }
}
BENCHMARK(BM_DragOriginAllGridsTwoScreens);

// One movement through the shared input manager into the drag engine and on to the window
// system's move request: everything the program does per movement.
void BM_DragMovementInProcess(benchmark::State& state) {
    auto desktop = std::make_shared<sim::SimDesktop>();
    for (const auto& screen : kScreens)
        desktop->addScreen(screen.frame, screen.visibleFrame);
    desktop->addApp({7, QStringLiteral("org.example.bench"), QStringLiteral("Bench"), "/usr/bin/bench",
                     RunningApp::Policy::Regular});
    sim::SimWindow w;
    w.pid = 7;
    w.frame = {100, 100, 640, 480};
    const WindowNumber id = desktop->addWindow(w);
    WindowSystem::setShared(desktop);
    auto input = std::make_shared<sim::SimInput>();
    InputEventManager::shared().setSource(input);
    SettingsStore::shared().setValue("magnetTip", false);
    allGridsOn();
    Magnet::shared().start();
    NotificationCenter::shared().post("MagnetConfigChanged");

    desktop->setPointer({400, 300});
    input->flagsChanged(ModifierKey::Control, EventFlags::Control | EventFlags::Option);
    // Past the drag distance: the window is taken.
    input->mouse(EventType::MouseMoved, {420, 300});
    if (!MagnetMonitor::shared().drag().isDraggingWindow()) state.SkipWithError("the window was not taken");

    double dx = 0;
    int sinceDrain = 0;
    for (auto _ : state) {
        dx = dx > 2500 ? 0 : dx + 7;
        input->mouse(EventType::MouseMoved, {400 + dx, 310});
        if (++sinceDrain == 2000) {
            // The simulated desktop queues a change notice and a log line per request.
            state.PauseTiming();
            QCoreApplication::processEvents();
            desktop->clearActionLog();
            sinceDrain = 0;
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(desktop->find(id)->frame);
    input->flagsChanged(ModifierKey::Control, 0);
    Magnet::shared().stopIfRunning();
    InputEventManager::shared().removeAllListeners();
    InputEventManager::shared().setSource(nullptr);
    QCoreApplication::processEvents();
    WindowSystem::setShared(nullptr);
}
BENCHMARK(BM_DragMovementInProcess);

// A real xterm dragged while another connection moves the pointer one point every millisecond
// for a second. Reports how long after the last movement the window reached the pointer
// (catch_up_ms): a backlog of unhandled movements would show here.
void BM_X11DragAt1000MovesPerSecond(benchmark::State& state) {
    auto system = x11::X11WindowSystem::open();
    auto source = x11::X11InputSource::create();
    if (!system || !source) {
        state.SkipWithError("no usable X display");
        return;
    }
    WindowSystem::setShared(system);
    InputEventManager::shared().setSource(source);
    SettingsStore::shared().setValue("magnetTip", false);
    for (const GridType type : kAllGridTypes)
        SettingsStore::shared().setValue(gridKey(type), false);
    Magnet::shared().start();
    NotificationCenter::shared().post("MagnetConfigChanged");

    QProcess xterm;
    xterm.start("xterm", {"-T", "vl-magnet-bench", "-geometry", "60x16+100+100", "-e", "sleep", "60"});
    const auto pump = [](int ms) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    std::optional<WindowInfo> target;
    for (int i = 0; i < 400 && !target; ++i) {
        pump(10);
        if (auto list = system->windowList(WindowSystem::ListScope::OnScreen))
            for (const auto& info : *list)
                if (info.name == QStringLiteral("vl-magnet-bench")) target = info;
    }
    if (!target) {
        state.SkipWithError("the xterm never showed");
        return;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto fake = [&](std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME,
                            type == XCB_MOTION_NOTIFY && detail == 0 ? root : 0, x, y, 0);
        xcb_flush(c);
    };
    const QPointF centre = target->bounds.center();
    fake(XCB_MOTION_NOTIFY, 0, std::int16_t(centre.x()), std::int16_t(centre.y()));
    fake(XCB_KEY_PRESS, 29 + 8);
    fake(XCB_KEY_PRESS, 56 + 8);
    pump(100);
    fake(XCB_MOTION_NOTIFY, 1, 20, 0); // past the drag distance: the window is taken
    pump(100);
    const auto& drag = MagnetMonitor::shared().drag();
    if (!drag.isDraggingWindow()) {
        state.SkipWithError("the window was not taken");
    } else {
        std::vector<double> catchUp;
        // Movements the tap handed to the program, counted as the drag engine hears them.
        std::uint64_t motions = 0;
        auto counter = std::make_shared<MouseListener>(std::vector{MouseEventType::moved},
                                                       [&motions](MouseEventType, const InputEvent& e) {
                                                           ++motions;
                                                           return &e;
                                                       });
        counter->receivesEveryMove = true;
        InputEventManager::shared().addMouseListener(counter);
        std::uint64_t countedMotions = 0, countedRoundTrips = 0;
        int direction = 1;
        for (auto _ : state) {
            const std::uint64_t motionsBefore = motions;
            const std::uint64_t roundTripsBefore = bench::XRoundTrips::count();
            std::atomic<bool> done = false;
            std::thread mover([&] {
                xcb_connection_t* m = xcb_connect(nullptr, nullptr);
                auto next = std::chrono::steady_clock::now();
                for (int i = 0; i < 1000; ++i) {
                    next += std::chrono::microseconds(1000);
                    std::this_thread::sleep_until(next);
                    // One point at a time: below the server's acceleration threshold.
                    xcb_test_fake_input(m, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE,
                                        std::int16_t(i % 2 ? direction : 0),
                                        std::int16_t(i % 2 ? 0 : direction), 0);
                    xcb_flush(m);
                }
                free(xcb_get_input_focus_reply(m, xcb_get_input_focus(m), nullptr));
                xcb_disconnect(m);
                done = true;
            });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // Only the movements' own work: the reads that check the result below are not counted.
            countedMotions += motions - motionsBefore;
            countedRoundTrips += bench::XRoundTrips::count() - roundTripsBefore;
            mover.join();
            const auto finished = std::chrono::steady_clock::now();
            const QPointF end = system->pointerLocation();
            const QPointF expected = target->bounds.topLeft() + (end - drag.dragStartPosition());
            bool reached = false;
            while (!reached && std::chrono::steady_clock::now() - finished < std::chrono::seconds(2)) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                const auto now = system->window(target->number);
                reached = now && now->bounds.topLeft() == expected;
            }
            catchUp.push_back(reached ? std::chrono::duration<double, std::milli>(
                                            std::chrono::steady_clock::now() - finished)
                                            .count()
                                      : 2000.0);
            direction = -direction;
        }
        std::sort(catchUp.begin(), catchUp.end());
        state.counters["catch_up_ms_median"] = catchUp[catchUp.size() / 2];
        state.counters["catch_up_ms_max"] = catchUp.back();
        state.counters["motions_handled"] = double(countedMotions);
        state.counters["round_trips_per_motion"] =
            countedMotions ? double(countedRoundTrips) / double(countedMotions) : 0.0;
        InputEventManager::shared().removeMouseListener(counter);
    }
    fake(XCB_KEY_RELEASE, 56 + 8);
    fake(XCB_KEY_RELEASE, 29 + 8);
    pump(50);
    xcb_disconnect(c);
    Magnet::shared().stopIfRunning();
    InputEventManager::shared().removeAllListeners();
    InputEventManager::shared().setSource(nullptr);
    xterm.kill();
    xterm.waitForFinished(2000);
    WindowSystem::setShared(nullptr);
}

const bool registered = [] {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        benchmark::RegisterBenchmark("BM_X11DragAt1000MovesPerSecond", BM_X11DragAt1000MovesPerSecond)
            ->Iterations(5)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    return true;
}();

} // namespace
