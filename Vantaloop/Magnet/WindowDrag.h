#pragma once

#include "Input/Windows/WindowData.h"
#include "Magnet/MagnetConfig.h"
#include "Magnet/MotionListener.h"

#include <QPointF>

#include <memory>
#include <optional>

namespace vl {

// Moves the window that lay under the pointer while the drag chord is held: the first movement
// takes the window, every later one moves it by as much as the pointer moved, snapped to the
// enabled grids. Listens to movements only between startMouseMoveListening and stop.
// Main thread only.
class WindowDrag {
public:
    explicit WindowDrag(const MagnetConfig& config) : config_(config) {}

    void reset();
    // False when no window lies under the pointer or it already listens.
    bool startMouseMoveListening();
    // Ends the listening period: the listener goes, the state is cleared and the toast hidden.
    void stop();
    void handleMouseMoved(const QPointF& pointer);

    bool isMouseMoveListening() const { return motion_ != nullptr; }
    bool isDraggingWindow() const { return isDraggingWindow_; }
    bool hasAttemptedDrag() const { return hasAttemptedDrag_; }
    const std::optional<WindowData>& draggedWindow() const { return draggedWindow_; }
    QPointF dragStartPosition() const { return dragStartPosition_; }

private:
    void beginDrag(const QPointF& pointer);
    void moveWindow(const QPointF& pointer);

    const MagnetConfig& config_;
    std::unique_ptr<MotionListener> motion_;
    QPointF pressPoint_; // the pointer when the chord was pressed
    HeldFrame heldFrame_;
    bool isDraggingWindow_ = false;
    bool hasAttemptedDrag_ = false;
    std::optional<WindowData> draggedWindow_;
    QPointF dragStartPosition_;
};

} // namespace vl
