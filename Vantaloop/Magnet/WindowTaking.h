#pragma once

#include "Input/Windows/WindowData.h"

#include <QPointF>
#include <QString>

#include <optional>

// Taking hold of the window under the pointer for a drag or a resize, shared by both engines.
namespace vl::WindowTaking {

struct Taken {
    WindowData record; // pid, wid, app, bounds and element
    WindowNumber element = 0;
    HeldFrame frame; // for the moves that follow
};

enum class Outcome {
    noWindow, // nothing under the pointer
    refused,  // a window, but it cannot be taken (gone, unreadable, or refused)
    taken,
};

struct Attempt {
    Outcome outcome = Outcome::noWindow;
    std::optional<Taken> taken;
};

// Whether the pointer has gone the desktop's drag distance from where the chord was pressed: less
// is a hand resting on the mouse, not a drag.
bool isPastDragDistance(const QPointF& pressed, const QPointF& pointer);

// The window under the point, read afresh. With refuseFullScreen a full-screen window is refused.
Attempt takeWindowAt(const QPointF& point, bool refuseFullScreen);
// Announces that Magnet acts ("FunctionExecuted"), brings the taken window forward and, when
// "magnetTip" is on, shows the persistent toast with the application's name put into the
// message format.
void bringForward(const Taken& taken, const QString& messageFormat);

} // namespace vl::WindowTaking
