#pragma once

#include "Platform/WindowSystem.h"

#include <QPointF>
#include <QRect>

namespace vl {

// What the pointer did on an input pad: a button went down over it, the pointer moved while that
// button was held (wherever it went), or the button came up. Locations are global window-system
// pixels.
struct PadEvent {
    enum class Kind { press, move, release };
    Kind kind = Kind::press;
    QPointF location;
    int button = 1; // 1 left, 2 middle, 3 right
};

// An invisible window of ours over a rectangle of the screen that takes the pointer there: what
// shows through it stays visible but never gets the presses. Its window goes with the object.
// Main thread.
class InputPad {
public:
    virtual ~InputPad() = default;

    virtual WindowNumber number() const = 0;
    // Where it lies, in window-system pixels; an empty area is not applied.
    virtual void setArea(const QRect& area) = 0;
    // Restacks it directly above another application's window (above its frame when framed).
    // False when that window is gone.
    virtual bool placeAbove(WindowNumber target) = 0;
};

} // namespace vl
