#pragma once

#include "Input/Windows/WindowData.h"
#include "Platform/WindowSystem.h"

#include <QPointF>
#include <QRectF>

#include <atomic>
#include <optional>
#include <semaphore>

namespace vl {

// The screen edge a window is slid to. leftAndRight only reports a window too wide to slide.
enum class DockAreaType { none, left, right, bottom, leftAndRight };

// The chosen edge and the two end points of the window side that lies along it.
struct DockInfo {
    DockAreaType mainDockArea = DockAreaType::none;
    QPointF startPoint;
    QPointF endPoint;
};

// One window slid to a screen edge. Frames are global top-left points. Whoever acts on it
// takes `lock` and sets `isOperating` for the time of the action; the lock may be released
// from another thread than the one that took it, hence a binary semaphore.
struct HiddenWindow {
    WindowData windowData;
    DockInfo dockInfo;
    QRectF currentBounds; // the last frame seen on screen
    QRectF showBounds;    // where the window sits when revealed
    QRectF hideBounds;    // where it sits at its edge; empty for the bottom edge until measured
    std::optional<ScreenRect> screen;
    std::binary_semaphore lock{1};
    std::atomic<bool> isOperating{false};

    // Two records are the same slid window when pid and window number match.
    bool isSameWindow(const WindowData& other) const {
        return windowData.pid == other.pid && windowData.wid == other.wid;
    }
};

} // namespace vl
