// The mouse gestures' costs: recognising a long stroke, and the delay a right click without
// movement gets on its way to the application through the grab (test desktop only).
#include "Base/SettingsStore.h"
#include "Gestures/SwiftMouseMonitor.h"
#include "Gestures/SwiftMouseOverlayWin.h"
#include "Gestures/SwiftMouseStroke.h"
#include "Input/InputEventManager.h"
#include "Platform/X11/X11InputSource.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

using namespace vl;

namespace {

// A 500-point stroke: down, right, up with a little wobble, as a pointer reports it.
std::vector<QPointF> longStroke() {
    std::vector<QPointF> path;
    QPointF at(100, 100);
    for (int i = 0; i < 500; ++i) {
        const int leg = i * 3 / 500;
        const QPointF step = leg == 0 ? QPointF(0.3, 2) : leg == 1 ? QPointF(2, -0.2) : QPointF(0.1, -2);
        at += step + QPointF(std::sin(i * 0.7) * 0.5, std::cos(i * 0.3) * 0.5);
        path.push_back(at);
    }
    return path;
}

void BM_RecogniseWholeStroke(benchmark::State& state) {
    const auto path = longStroke();
    for (auto _ : state)
        benchmark::DoNotOptimize(recognizeDirections(path, 20));
    state.SetItemsProcessed(state.iterations() * std::int64_t(path.size()));
}
BENCHMARK(BM_RecogniseWholeStroke)->Unit(benchmark::kMicrosecond);

// What one drag event costs the recogniser at the end of a long stroke: one point added and
// the directions read.
void BM_RecogniseOneMorePoint(benchmark::State& state) {
    const auto path = longStroke();
    SwiftMouseStroke stroke(path.front());
    for (std::size_t i = 1; i < path.size(); ++i)
        stroke.add(path[i]);
    QPointF at = path.back();
    for (auto _ : state) {
        at += QPointF(0.1, -2);
        stroke.add(at);
        benchmark::DoNotOptimize(stroke.directions(20));
    }
}
BENCHMARK(BM_RecogniseOneMorePoint);

// From an XTest right press and release to the press arriving at a window of another client,
// with the gesture monitor holding the right button.
void BM_RightClickToApplication(benchmark::State& state) {
    auto source = x11::X11InputSource::create();
    if (!source) {
        state.SkipWithError("no usable X display");
        return;
    }
    QTemporaryDir dir;
    SettingsStore::useFile(dir.filePath("defaults.json"));
    SettingsStore::shared().setValue("swiftMouseDistance", 20.1);
    SettingsStore::shared().setValue("swiftMousePathOpacity", 0.85);
    InputEventManager manager(source);
    SwiftMouseOverlayWin overlay;
    SwiftMouseMonitor monitor(manager, overlay);
    monitor.start();

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    // An unmanaged input window over the whole screen stands for the application.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, screen->root, 300, 300, 0);
    xcb_flush(c);
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    using SteadyClock = std::chrono::steady_clock;
    std::vector<double> millis;
    for (auto _ : state) {
        const auto sentAt = SteadyClock::now();
        xcb_test_fake_input(c, XCB_BUTTON_PRESS, 3, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 3, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
        bool pressed = false, released = false;
        const auto deadline = sentAt + std::chrono::seconds(1);
        while (!released && SteadyClock::now() < deadline) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            while (auto* event = xcb_poll_for_event(c)) {
                const std::uint8_t type = event->response_type & 0x7f;
                if (type == XCB_BUTTON_PRESS && !pressed) {
                    pressed = true;
                    millis.push_back(
                        std::chrono::duration<double, std::milli>(SteadyClock::now() - sentAt).count());
                }
                if (type == XCB_BUTTON_RELEASE) released = true;
                std::free(event);
            }
        }
        state.PauseTiming();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
    monitor.stop();
    xcb_destroy_window(c, window);
    xcb_disconnect(c);
    SettingsStore::useFile({});
    if (millis.empty()) {
        state.SkipWithError("no click reached the window");
        return;
    }
    std::sort(millis.begin(), millis.end());
    state.counters["median_ms"] = millis[millis.size() / 2];
    state.counters["p99_ms"] = millis[std::min(millis.size() - 1, millis.size() * 99 / 100)];
    state.counters["missed"] = double(state.iterations()) - double(millis.size());
}

const bool registered = [] {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        benchmark::RegisterBenchmark("BM_RightClickToApplication", BM_RightClickToApplication)
            ->Iterations(100)
            ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
