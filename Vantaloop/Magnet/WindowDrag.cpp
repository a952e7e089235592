/*
 * Runs a window drag from the chord press to its release. Starting notes the press point and
 * creates the motion listener; movements are then ignored until the pointer has gone far enough
 * from that point. The next step takes the window, and from there each movement places it anew
 * until stop() drops the listener.
 */
#include "Magnet/WindowDrag.h"

#include "Base/Localization.h"
#include "Components/Toast.h"
#include "Input/Windows/WindowFind.h"
#include "Magnet/MagnetGeometry.h"
#include "Magnet/WindowTaking.h"

namespace vl {

// Clears the drag state but leaves the listener and the press point alone; only stop() ends the
// listening.
void WindowDrag::reset() {
    isDraggingWindow_ = false;
    hasAttemptedDrag_ = false;
    draggedWindow_.reset();
    dragStartPosition_ = {};
}

bool WindowDrag::startMouseMoveListening() {
    if (!WindowFind::windowUnderMouse() || motion_) return false;
    pressPoint_ = WindowSystem::shared()->pointerLocation();
    motion_ = std::make_unique<MotionListener>([this](const QPointF& pointer) { handleMouseMoved(pointer); });
    return true;
}

void WindowDrag::stop() {
    // Without a running listener nothing is touched, so a toast shown by other code stays up.
    if (!motion_) return;
    motion_.reset();
    isDraggingWindow_ = false;
    hasAttemptedDrag_ = false;
    draggedWindow_.reset();
    Toast::hide();
}

void WindowDrag::handleMouseMoved(const QPointF& pointer) {
    if (isDraggingWindow_)
        moveWindow(pointer);
    else if (!hasAttemptedDrag_ && WindowTaking::isPastDragDistance(pressPoint_, pointer))
        beginDrag(pointer);
}

void WindowDrag::beginDrag(const QPointF& pointer) {
    const auto attempt = WindowTaking::takeWindowAt(pointer, false);
    if (attempt.outcome != WindowTaking::Outcome::taken) {
        // Nothing to take at the first movement: no further try until the next chord press.
        hasAttemptedDrag_ = true;
        return;
    }
    draggedWindow_ = attempt.taken->record;
    heldFrame_ = attempt.taken->frame;
    // Movement counts from where the window was taken, not from the press point.
    dragStartPosition_ = pointer;
    isDraggingWindow_ = true;
    hasAttemptedDrag_ = false;
    WindowTaking::bringForward(*attempt.taken, localized("magnet.settings.magnet_drag.message"));
}

void WindowDrag::moveWindow(const QPointF& pointer) {
    if (!draggedWindow_ || !draggedWindow_->element) return;
    // These bounds stay as they were at the taking. Each position is worked out from them and the
    // whole pointer path, so snapping at one movement does not carry over into the next.
    const QRectF& start = draggedWindow_->bounds;
    auto system = WindowSystem::shared();
    const QPointF origin =
        MagnetGeometry::dragOrigin(start, dragStartPosition_, pointer, system->screens(), config_.grids);
    system->setHeldFrame(heldFrame_, QRectF(origin, start.size()));
}

} // namespace vl
