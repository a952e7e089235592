#pragma once

#include "Platform/WindowSystem.h"

#include <QPointF>
#include <QSizeF>

#include <optional>

class QWidget;

namespace vl::ScreenManager {

// The screen under the pointer, else the main screen; nothing without a main screen.
std::optional<ScreenRect> screenUnderMouse();
// The top-left corner that centres a window of that size (in points) in the screen's visible
// frame, in points; nothing when the window or the screen has no size yet.
std::optional<QPointF> centeredOrigin(const QSizeF& windowSize, const ScreenRect& screen);
// Moves the window to the middle of the screen's visible frame; false when it was left alone.
bool centerWindow(QWidget& window, const ScreenRect& screen);

} // namespace vl::ScreenManager
