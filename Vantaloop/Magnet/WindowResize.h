#pragma once

#include "Input/Windows/WindowData.h"
#include "Magnet/MagnetConfig.h"
#include "Magnet/MotionListener.h"

#include <QPointF>
#include <QRectF>

#include <memory>
#include <optional>

namespace vl {

// Resizes the window that lay under the pointer while the resize chord is held: its top-left
// corner stays and its bottom-right corner follows the pointer, snapped to the enabled grids or
// fitted to its screen. Full-screen windows are left alone. Main thread only.
class WindowResize {
public:
    // The screen under the pointer is looked up again after this long.
    static constexpr double kScreenCacheLifetime = 1.0;

    explicit WindowResize(const MagnetConfig& config) : config_(config) {}

    // False when no window lies under the pointer or it already listens.
    bool startMouseMoveListening();
    void stop();
    void handleMouseMoved(const QPointF& pointer);

    bool isMouseMoveListening() const { return motion_ != nullptr; }
    bool isResizingWindow() const { return isResizingWindow_; }
    bool hasAttemptedResize() const { return hasAttemptedResize_; }
    const std::optional<WindowData>& resizedWindow() const { return resizedWindow_; }

private:
    void attemptResize(const QPointF& pointer);
    void resizeWindow(const QPointF& pointer);
    bool isMouseOnCachedScreen(const QPointF& pointer);

    const MagnetConfig& config_;
    std::unique_ptr<MotionListener> motion_;
    QPointF pressPoint_; // the pointer when the chord was pressed
    HeldFrame heldFrame_;
    bool isResizingWindow_ = false;
    bool hasAttemptedResize_ = false;
    std::optional<WindowData> resizedWindow_;
    QRectF windowStartBounds_;
    QRectF cachedScreenFrame_;
    double lastScreenCacheTime_ = 0;
};

} // namespace vl
