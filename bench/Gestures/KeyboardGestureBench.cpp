// Cost the keyboard-gesture monitor adds to every key event of the system.
#include "Base/SettingsStore.h"
#include "Gestures/SwiftKeyboardMonitor.h"
#include "Input/InputEventManager.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vl;

namespace {

// The constructor body runs once the members exist, so the settings file is switched and the
// detection time stored before the monitor starts. `monitor` takes a reference to `manager` and
// must stay declared after it: members are destroyed in reverse order.
struct MonitorOnTap {
    MonitorOnTap() {
        SettingsStore::useFile(dir.filePath("defaults.json"));
        SettingsStore::shared().setValue("swiftKeyboardDetection", 0.5);
        monitor.start();
    }
    // This body runs before the members are destroyed, so the monitor stops and the settings leave
    // the file while its temporary directory still exists.
    ~MonitorOnTap() {
        monitor.stop();
        SettingsStore::useFile({});
    }
    QTemporaryDir dir;
    InputEventManager manager;
    SwiftKeyboardMonitor monitor{manager};
};

// Ordinary typing: key-downs and key-ups of letters.
void BM_Typing(benchmark::State& state) {
    MonitorOnTap tap;
    InputEvent down;
    down.type = EventType::KeyDown;
    InputEvent up;
    up.type = EventType::KeyUp;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tap.manager.handleEvent(EventType::KeyDown, down));
        benchmark::DoNotOptimize(tap.manager.handleEvent(EventType::KeyUp, up));
    }
    // Each round sends two events, so the reported rate is per event, not per down-and-up pair.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_Typing);

// Modifier taps, each release reading the detection time; alternating keys never pair.
void BM_ModifierTaps(benchmark::State& state) {
    MonitorOnTap tap;
    const std::uint64_t modifiers[] = {EventFlags::Command, EventFlags::Shift};
    int i = 0;
    for (auto _ : state) {
        InputEvent press;
        press.type = EventType::FlagsChanged;
        // The index runs 0, 1, 0, 1, so Command and Shift take turns; the release below leaves
        // `flags` at its default.
        press.flags = modifiers[i++ % 2];
        InputEvent release;
        release.type = EventType::FlagsChanged;
        benchmark::DoNotOptimize(tap.manager.handleEvent(EventType::FlagsChanged, press));
        benchmark::DoNotOptimize(tap.manager.handleEvent(EventType::FlagsChanged, release));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ModifierTaps);

} // namespace
