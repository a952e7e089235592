#pragma once

class QWidget;

namespace vl {

// Window levels in the system's terms: 0 for ordinary windows, 101 for the panels that must
// stand above the settings windows (toast, loading alert, open panels).
namespace WindowLevel {

constexpr int normal = 0;
constexpr int popUpMenu = 101;

// The level a top-level window stands at: 0 only for ordinary, managed windows and dialogs.
int of(const QWidget* window);
// Keeps the window above ordinary windows for any level above 0; works on shown windows too.
void set(QWidget* window, int level);

} // namespace WindowLevel
} // namespace vl
