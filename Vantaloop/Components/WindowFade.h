#pragma once

#include "Components/ClockAnimation.h"

#include <functional>

class QWidget;

namespace vl {

// Animates a window's opacity from one value to another on the given animation; `done` runs at
// the end (with the window still alive, or not at all when it was destroyed meanwhile).
void fadeWindow(ClockAnimation& animation, QWidget* window, double from, double to, double duration,
                QEasingCurve curve, std::function<void(QWidget& window)> done = {});

} // namespace vl
