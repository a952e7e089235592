// Cost of one dispatch through the tap with 20 listeners of mixed types.
#include "Input/InputEventManager.h"

#include <benchmark/benchmark.h>

using namespace vl;

namespace {

// A manager with 10 keyboard and 10 mouse listeners of assorted types, none swallowing.
struct MixedListeners {
    MixedListeners();
    // Declared before the two vectors and so destroyed after them. The vectors share ownership of
    // the listeners, which keeps every listener alive for the whole measurement whatever the
    // manager itself holds.
    InputEventManager manager;
    std::vector<std::shared_ptr<KeyboardListener>> keyboard;
    std::vector<std::shared_ptr<MouseListener>> mouse;
};

MixedListeners::MixedListeners() {
    const std::vector<std::vector<KeyboardEventType>> keyTypes{
        {KeyboardEventType::keyDown},
        {KeyboardEventType::flagsChanged},
        {KeyboardEventType::all},
        {KeyboardEventType::keyDown, KeyboardEventType::keyUp},
        {KeyboardEventType::keyUp}};
    const std::vector<std::vector<MouseEventType>> mouseTypes{
        {MouseEventType::leftDown},
        {MouseEventType::moved},
        {MouseEventType::rightDown, MouseEventType::rightDragged},
        {MouseEventType::all},
        {MouseEventType::dragged, MouseEventType::leftUp}};
    // Ten rounds over five type lists use each list twice: rounds 0 and 5 both take the first.
    // Three of the key lists name `keyDown` or `all`, which makes six of the ten keyboard
    // listeners; two of the mouse lists name `dragged` or `all`, which makes four. Changing a list
    // changes how much work the benchmarks below measure.
    for (int i = 0; i < 10; ++i) {
        keyboard.push_back(
            manager.addKeyboardListener(keyTypes[i % keyTypes.size()], [](EventType, const InputEvent& e) {
                // Forces the field to be read, so that the callback is not reduced to a bare
                // return. Handing back the event's own address passes the event on unchanged.
                benchmark::DoNotOptimize(e.keyCode);
                return &e;
            }));
        // A mouse listener is built here and then handed over, while `addKeyboardListener` builds
        // its listener and returns it.
        auto listener = std::make_shared<MouseListener>(mouseTypes[i % mouseTypes.size()],
                                                        [](MouseEventType, const InputEvent& e) {
                                                            benchmark::DoNotOptimize(e.location);
                                                            return &e;
                                                        });
        manager.addMouseListener(listener);
        mouse.push_back(listener);
    }
}

void BM_HandleKeyboardEvent(benchmark::State& state) {
    MixedListeners fixture;
    InputEventManager& manager = fixture.manager;
    InputEvent event;
    event.type = EventType::KeyDown;
    event.keyCode = 49;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.handleEvent(EventType::KeyDown, event));
}
BENCHMARK(BM_HandleKeyboardEvent);

void BM_HandleMouseEvent(benchmark::State& state) {
    MixedListeners fixture;
    InputEventManager& manager = fixture.manager;
    InputEvent event;
    event.type = EventType::LeftMouseDragged;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.handleEvent(EventType::LeftMouseDragged, event));
}
BENCHMARK(BM_HandleMouseEvent);

// A mouse-moved event inside the spacing interval returns before any listener.
void BM_HandleSpacedOutMove(benchmark::State& state) {
    MixedListeners fixture;
    InputEventManager& manager = fixture.manager;
    // Set before the first move, and far above the time between two rounds of the loop.
    manager.moveDebounceInterval = 1e9;
    InputEvent event;
    event.type = EventType::MouseMoved;
    // This untimed move gives the manager an earlier one to measure the spacing from. Without it
    // the first timed round would be that move and would reach the listeners.
    manager.handleEvent(EventType::MouseMoved, event);
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.handleEvent(EventType::MouseMoved, event));
}
BENCHMARK(BM_HandleSpacedOutMove);

} // namespace
