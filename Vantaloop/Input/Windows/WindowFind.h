#pragma once

#include "Input/Windows/WindowData.h"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace vl::WindowFind {

// The application window under the pointer, skipping desktop surfaces and our own overlays.
std::optional<WindowData> windowUnderMouse();
// The same for a point in global top-left coordinates.
std::optional<WindowData> windowAt(const QPointF& point);
// Where the window is now; nothing when it is closed, minimized or on another desktop.
std::optional<QRectF> currentBounds(const WindowData& window);

// Every application window, application by application, optionally with the minimized ones
// and sorted front to back (minimized windows last, in the order found). The X server
// answers for every client, so no application can hang the call: the time-out is accepted
// for callers' sake and never cuts a list short.
std::vector<WindowData> allWindows(bool includeMinimized, bool sortByWindowOrder,
                                   std::optional<double> timeoutSeconds = std::nullopt);

// Whether a window is to be left out of every list: desktop surfaces (docks, desktops,
// notifications, menus, tooltips), fully transparent windows, the file manager when asked,
// and our own floating windows. Safe on any thread; never waits for the main thread.
bool isExcludedWindow(std::optional<std::int32_t> pid, std::optional<std::uint32_t> number,
                      const QString& ownerName, const std::optional<QString>& title, double alpha,
                      bool excludeFinder, WindowType type = WindowType::Normal);

// Whether the window's frame lies within the matching tolerance of the rectangle.
bool axWindowMatchesFrame(WindowNumber element, const QRectF& frame);

// The desktop's file manager, by application id (compared case-insensitively).
bool isFileManager(const std::optional<QString>& bundleIdentifier);

} // namespace vl::WindowFind
