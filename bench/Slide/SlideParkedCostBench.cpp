// What windows parked at the screen's edges cost while nothing asks anything of them, on the real
// desktop with the real input path (XInput2 raw events, warps heard as requests, the tap, the
// monitor, the pads over the strips, the screen-change observer):
// - the process's CPU time over 20 still seconds with one window parked, against none;
// - the X requests this process sends per pointer move (40 relative XTest steps, each handed on)
//   and per step of another window moved by the window manager (40 steps), with 0, 1 or 10
//   windows parked (with none nothing listens to plain moves: the tap selects none).
// The windows are plain X windows of this process, managed by the window manager; the pointer
// is moved by XTest on a connection of its own, whose requests are not counted. What it leaves
// out: the rest of the app (tray, other features' listeners). Run through scripts/with-desktop.sh.
#include "Base/SettingsStore.h"
#include "Input/InputEventManager.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11OverlayStacking.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Platform/X11/XConnection.h"
#include "Slide/SlideGeometry.h"
#include "Slide/SlideMonitor.h"
#include "XRequests.h"

#include "support/EventPump.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <xcb/xtest.h>

#include <time.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

using namespace vl;

namespace {

constexpr int kSteps = 40;

using bench::pumpUntil;

// The event loop left to itself, as the idle app runs.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The desktop's input and windows as the app wires them, `parked` windows of ours slid to the
// left and right edges and parked there, and one more window in the middle that nothing slid.
class ParkedDesktop {
public:
    explicit ParkedDesktop(int parked) {
        SettingsStore::useFile(dir_.filePath("defaults.json"));
        system_ = x11::X11WindowSystem::open();
        x_ = x11::XConnection::open();
        source_ = x11::X11InputSource::create();
        stacking_ = x11::X11OverlayStacking::open();
        user_ = xcb_connect(nullptr, nullptr);
        bench::XRequests::ignore(user_);
        if (!system_ || !x_ || !source_ || !stacking_ || xcb_connection_has_error(user_)) return;
        WindowSystem::setShared(system_);
        OverlayStacking::setShared(stacking_);
        InputEventManager::shared().setSource(source_);
        const QRectF screen = system_->screens().front().frame;
        std::vector<QRectF> targets;
        for (int i = 0; i < parked; ++i)
            targets.emplace_back(i % 2 ? screen.right() - 505 : screen.left() + 5, 30 + i * 100, 500, 80);
        targets.emplace_back(screen.center().x() - 250, screen.bottom() - 200, 500, 80);
        for (std::size_t i = 0; i < targets.size(); ++i)
            ids_.push_back(makeWindow());
        xcb_flush(x_->get());
        if (!place(targets)) return;
        monitor_ = std::make_unique<SlideMonitor>();
        monitor_->setRecordPath({});
        monitor_->setToastSink([](const QString&, double) {});
        monitor_->start();
        for (int i = 0; i < parked; ++i) {
            const auto info = system_->window(ids_[std::size_t(i)]);
            WindowData d;
            d.pid = std::int32_t(getpid());
            d.wid = ids_[std::size_t(i)];
            d.app = "bench";
            d.bounds = info->bounds;
            d.element = d.wid;
            monitor_->slideWindow(d);
        }
        // The pointer leaves them: each slides away and gets its pad.
        moveTo(screen.center().toPoint());
        int step = 0;
        ready_ = pumpUntil(
            [&] {
                moveBy(0, step++ % 2 ? 1 : -1);
                idleFor(60);
                int hidden = 0;
                for (const auto& record : monitor_->hiddenWindows()) {
                    const auto info = system_->window(record->windowData.wid);
                    hidden += info && SlideGeometry::isHidden(*record, info->bounds);
                }
                return hidden == parked;
            },
            15000);
        idleFor(500); // the last moves and pads settle
    }
    ~ParkedDesktop() {
        if (monitor_) monitor_->stop();
        monitor_.reset();
        InputEventManager::shared().removeAllListeners();
        InputEventManager::shared().setSource(nullptr);
        if (x_) {
            for (const xcb_window_t w : ids_)
                xcb_destroy_window(x_->get(), w);
            xcb_flush(x_->get());
        }
        bench::XRequests::ignore(nullptr);
        if (user_) xcb_disconnect(user_);
        OverlayStacking::setShared(nullptr);
        WindowSystem::setShared(nullptr);
        SettingsStore::useFile({});
    }

    bool ready() const { return ready_; }
    QRectF screen() const { return system_->screens().front().frame; }
    xcb_window_t unslid() const { return ids_.back(); }
    x11::X11WindowSystem& system() { return *system_; }

    void moveTo(QPoint to) {
        xcb_test_fake_input(user_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root(), std::int16_t(to.x()),
                            std::int16_t(to.y()), 0);
        sync();
    }
    void moveBy(int dx, int dy) {
        xcb_test_fake_input(user_, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, std::int16_t(dx),
                            std::int16_t(dy), 0);
        sync();
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(user_)).data->root; }
    void sync() { std::free(xcb_get_input_focus_reply(user_, xcb_get_input_focus(user_), nullptr)); }
    xcb_window_t makeWindow() {
        xcb_connection_t* c = x_->get();
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, x_->root(), 300, 300, 500, 80, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::uint32_t pid = std::uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, x_->atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                            &pid);
        xcb_map_window(c, w);
        return w;
    }
    bool place(const std::vector<QRectF>& targets) {
        return pumpUntil(
            [&] {
                bool all = true;
                for (std::size_t i = 0; i < targets.size(); ++i) {
                    const auto info = system_->window(ids_[i]);
                    if (!info || !info->onScreen) {
                        all = false;
                        continue;
                    }
                    if (!nearRect(info->bounds, targets[i], 3)) {
                        system_->setFrame(ids_[i], targets[i]);
                        all = false;
                    }
                }
                return all;
            },
            10000);
    }

    QTemporaryDir dir_;
    std::shared_ptr<x11::X11WindowSystem> system_;
    std::unique_ptr<x11::XConnection> x_;
    std::shared_ptr<x11::X11InputSource> source_;
    std::shared_ptr<x11::X11OverlayStacking> stacking_;
    xcb_connection_t* user_ = nullptr;
    std::vector<xcb_window_t> ids_;
    std::unique_ptr<SlideMonitor> monitor_;
    bool ready_ = false;
};

// As many windows parked as the benchmark's argument says; none (the benchmark skipped) without
// a display or when they do not all park.
std::unique_ptr<ParkedDesktop> openParked(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no X display");
        return nullptr;
    }
    auto desktop = std::make_unique<ParkedDesktop>(int(state.range(0)));
    if (!desktop->ready()) {
        state.SkipWithError("the windows did not all park");
        return nullptr;
    }
    return desktop;
}

void BM_SlideStillSecondsCpu(benchmark::State& state) {
    const auto parked = openParked(state); // held while the event loop runs
    if (!parked) return;
    const int seconds = 20;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        idleFor(seconds * 1000);
        state.counters["cpu_s"] = processCpuSeconds() - before;
    }
    state.counters["still_s"] = seconds;
}
BENCHMARK(BM_SlideStillSecondsCpu)
    ->ArgName("parked")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_SlideXRequestsPerPointerMove(benchmark::State& state) {
    const auto opened = openParked(state);
    if (!opened) return;
    ParkedDesktop& desktop = *opened;
    // Every move handed on, as the monitor's own interval would let one through now and then.
    InputEventManager::shared().moveDebounceInterval = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::XRequests::count();
        for (int i = 0; i < kSteps; ++i) {
            desktop.moveBy(i % 2 ? 5 : -5, 0);
            idleFor(20);
        }
        state.counters["requests_per_move"] = double(bench::XRequests::count() - before) / kSteps;
    }
}
BENCHMARK(BM_SlideXRequestsPerPointerMove)->ArgName("parked")->Arg(0)->Arg(1)->Arg(10)->Iterations(1);

void BM_SlideXRequestsPerOtherWindowStep(benchmark::State& state) {
    const auto opened = openParked(state);
    if (!opened) return;
    ParkedDesktop& desktop = *opened;
    const QRectF screen = desktop.screen();
    for (auto _ : state) {
        const std::uint64_t before = bench::XRequests::count();
        // The unslid window dragged across the screen in steps, as a title-bar drag moves it.
        for (int i = 0; i < kSteps; ++i) {
            desktop.system().setFrame(desktop.unslid(), QRectF(screen.center().x() - 250 + (i % 2 ? 20 : 0),
                                                               screen.bottom() - 200, 500, 80));
            idleFor(30);
        }
        state.counters["requests_per_step"] = double(bench::XRequests::count() - before) / kSteps;
    }
}
BENCHMARK(BM_SlideXRequestsPerOtherWindowStep)->ArgName("parked")->Arg(0)->Arg(10)->Iterations(1);

} // namespace
