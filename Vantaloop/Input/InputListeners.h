#pragma once

#include "Platform/InputEvent.h"

#include <functional>
#include <vector>

namespace vl {

enum class KeyboardEventType { keyDown, keyUp, flagsChanged, all };

enum class MouseEventType {
    leftDown,
    leftUp,
    rightDown,
    rightUp,
    middleDown,
    middleUp,
    moved,
    dragged,
    rightDragged,
    scrolled,
    all
};
inline constexpr int kMouseEventTypeCount = int(MouseEventType::all) + 1;

// The event mask each listener type asks for.
EventMask eventMask(KeyboardEventType type);
EventMask eventMask(MouseEventType type);
// Which listener type a delivered mouse event is dispatched as.
MouseEventType classifyMouseEvent(EventType type);

class InputEventManager;

// A callback returns the event to let it go on, or nullptr to swallow it.
class KeyboardListener {
public:
    using Callback = std::function<const InputEvent*(EventType type, const InputEvent& event)>;

    KeyboardListener(std::vector<KeyboardEventType> types, Callback onEvent)
        : eventTypes(std::move(types)), callback(std::move(onEvent)) {}

    const std::vector<KeyboardEventType> eventTypes;
    const Callback callback;
    bool isEnabled = true;

    bool wants(EventType type) const;

private:
    friend class InputEventManager;
    int registrations_ = 0; // list entries holding it; a removed listener is never called again
};

class MouseListener {
public:
    using Callback = std::function<const InputEvent*(MouseEventType type, const InputEvent& event)>;

    MouseListener(std::vector<MouseEventType> types, Callback onEvent)
        : eventTypes(std::move(types)), callback(std::move(onEvent)) {}

    const std::vector<MouseEventType> eventTypes;
    const Callback callback;
    bool isEnabled = true;
    // Gets every movement and scroll, also those the shared throttle holds back from others
    // (a short-lived listener that follows the pointer).
    bool receivesEveryMove = false;

private:
    friend class InputEventManager;
    int registrations_ = 0;
};

} // namespace vl
