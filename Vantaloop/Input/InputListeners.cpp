/*
 * Translates between the event kinds listeners ask for and the platform's event types. Going out,
 * the eventMask overloads turn a requested kind into the bits of the platform events it covers.
 * Coming back, classifyMouseEvent picks the listener kind for a delivered mouse event, and
 * KeyboardListener::wants tests a delivered key event against the listener's own list. A new kind
 * therefore has to be added in both directions.
 */
#include "Input/InputListeners.h"

#include <algorithm>

namespace vl {

EventMask eventMask(KeyboardEventType type) {
    switch (type) {
    case KeyboardEventType::keyDown:
        return eventMaskBit(EventType::KeyDown);
    case KeyboardEventType::keyUp:
        return eventMaskBit(EventType::KeyUp);
    case KeyboardEventType::flagsChanged:
        return eventMaskBit(EventType::FlagsChanged);
    case KeyboardEventType::all:
        return eventMaskBit(EventType::KeyDown) | eventMaskBit(EventType::KeyUp) |
               eventMaskBit(EventType::FlagsChanged);
    }
    // Reached only by a value outside the enumerators; the empty mask asks for no event.
    return 0;
}

EventMask eventMask(MouseEventType type) {
    switch (type) {
    case MouseEventType::leftDown:
        return eventMaskBit(EventType::LeftMouseDown);
    case MouseEventType::leftUp:
        return eventMaskBit(EventType::LeftMouseUp);
    case MouseEventType::rightDown:
        return eventMaskBit(EventType::RightMouseDown);
    case MouseEventType::rightUp:
        return eventMaskBit(EventType::RightMouseUp);
    case MouseEventType::middleDown:
        return eventMaskBit(EventType::OtherMouseDown);
    case MouseEventType::middleUp:
        return eventMaskBit(EventType::OtherMouseUp);
    case MouseEventType::moved:
        return eventMaskBit(EventType::MouseMoved);
    case MouseEventType::dragged:
        return eventMaskBit(EventType::LeftMouseDragged) | eventMaskBit(EventType::RightMouseDragged) |
               eventMaskBit(EventType::OtherMouseDragged);
    case MouseEventType::rightDragged:
        return eventMaskBit(EventType::RightMouseDragged);
    case MouseEventType::scrolled:
        return eventMaskBit(EventType::ScrollWheel);
    case MouseEventType::all: {
        EventMask mask = 0;
        // Relies on `all` being the last enumerator: t runs from leftDown (0) to scrolled (9) and
        // stops before `all` (10), so the recursion is one level deep. A kind declared after `all`
        // would be left out of the mask.
        for (int t = 0; t < int(MouseEventType::all); ++t)
            mask |= eventMask(MouseEventType(t));
        return mask;
    }
    }
    return 0;
}

// Not the exact inverse of eventMask: left and other-button drags both come back as dragged, while
// a right-button drag gets its own kind. Types without a case, keyboard ones included, come back
// as moved, so the caller has to pass mouse events only.
MouseEventType classifyMouseEvent(EventType type) {
    switch (type) {
    case EventType::LeftMouseDown:
        return MouseEventType::leftDown;
    case EventType::LeftMouseUp:
        return MouseEventType::leftUp;
    case EventType::RightMouseDown:
        return MouseEventType::rightDown;
    case EventType::RightMouseUp:
        return MouseEventType::rightUp;
    case EventType::MouseMoved:
        return MouseEventType::moved;
    case EventType::LeftMouseDragged:
        return MouseEventType::dragged;
    case EventType::RightMouseDragged:
        return MouseEventType::rightDragged;
    case EventType::ScrollWheel:
        return MouseEventType::scrolled;
    case EventType::OtherMouseDown:
        return MouseEventType::middleDown;
    case EventType::OtherMouseUp:
        return MouseEventType::middleUp;
    case EventType::OtherMouseDragged:
        return MouseEventType::dragged;
    default:
        return MouseEventType::moved;
    }
}

// One matching entry is enough, and an empty list wants nothing. isEnabled is not consulted here.
bool KeyboardListener::wants(EventType type) const {
    for (const KeyboardEventType t : eventTypes) {
        if (t == KeyboardEventType::all) return true;
        if ((t == KeyboardEventType::keyDown && type == EventType::KeyDown) ||
            (t == KeyboardEventType::keyUp && type == EventType::KeyUp) ||
            (t == KeyboardEventType::flagsChanged && type == EventType::FlagsChanged))
            return true;
    }
    return false;
}

} // namespace vl
