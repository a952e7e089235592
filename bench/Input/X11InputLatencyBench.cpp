// Latency from an XTest key press to the listener call, through the X server and the Qt loop.
// Registered only when an X display is there.
#include "Input/InputEventManager.h"
#include "Platform/X11/X11InputSource.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

using namespace vl;

namespace {

// X key codes are the evdev codes plus 8, so F8 is 74 here.
constexpr std::uint8_t kXKeyF8 = 66 + 8; // evdev F8: nothing on the test desktop reacts to it

void BM_X11KeyPressToListener(benchmark::State& state) {
    auto source = x11::X11InputSource::create();
    if (!source) {
        state.SkipWithError("no usable X display");
        return;
    }
    InputEventManager manager(source);
    using SteadyClock = std::chrono::steady_clock;
    // Stamped inside the listener, so the time `processEvents` needs to return afterwards is not
    // counted.
    SteadyClock::time_point calledAt;
    bool called = false;
    auto listener =
        manager.addKeyboardListener({KeyboardEventType::keyDown}, [&](EventType, const InputEvent& e) {
            calledAt = SteadyClock::now();
            called = true;
            return &e;
        });
    // The keys are sent over a connection separate from the input source's, so each press has to
    // travel through the X server.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const auto fake = [c](std::uint8_t type) {
        xcb_test_fake_input(c, type, kXKeyF8, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(c);
    };
    std::vector<double> micros;
    for (auto _ : state) {
        // Cleared before the press is sent, so that an earlier call cannot end this round's wait.
        called = false;
        const auto sentAt = SteadyClock::now();
        fake(XCB_KEY_PRESS);
        // A press not seen within a second adds no sample; the loop goes on and the round shows up
        // in `missed`.
        const auto deadline = sentAt + std::chrono::seconds(1);
        while (!called && SteadyClock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (called) micros.push_back(std::chrono::duration<double, std::micro>(calledAt - sentAt).count());
        // The release is sent and drained off the clock. The key must be up again before the next
        // round, or its press would not be a fresh one.
        state.PauseTiming();
        fake(XCB_KEY_RELEASE);
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        state.ResumeTiming();
    }
    xcb_disconnect(c);
    // The listener captures locals by reference, so it is removed while they still exist.
    manager.removeAllListeners();
    if (micros.empty()) {
        state.SkipWithError("no key press reached the listener");
        return;
    }
    // Both figures are read by position and need sorted samples: with 500 of them, the median is
    // index 250 and p99 index 495.
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    state.counters["missed"] = double(state.iterations()) - double(micros.size());
}

// The initialiser runs before `main`, so the benchmark is registered by the time the runner
// starts. An empty `DISPLAY` counts as no display.
const bool registered = [] {
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        benchmark::RegisterBenchmark("BM_X11KeyPressToListener", BM_X11KeyPressToListener)->Iterations(500);
    return true;
}();

} // namespace
