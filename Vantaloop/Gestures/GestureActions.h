#pragma once

#include "Input/Windows/WindowData.h"

#include <QString>

#include <functional>

namespace vl::gesture {

// What both halves of the gestures do when an action runs.

// Tells the rest of the app that a gesture ran; the launcher window looks at "function" (the
// localized title under that key) so that the gestures that open it do not close it again.
void postFunctionExecuted(const QString& functionKey = {});
// Hides a launcher that shows its search; otherwise runs the toggle of the wanted mode.
void toggleLauncherWindow(const std::function<void()>& toggle);
// Flips "focus" and posts "FocusConfigChanged".
void toggleFocusSetting();
// Brings a slid window back, or slides the window to its edge.
void slideOrUnslide(const WindowData& window);

} // namespace vl::gesture
