/*
 * Registers a listener for plain mouse moves with the shared input manager and removes the same
 * one on destruction. Each move hands its location to the callback, and the event is returned as
 * it came.
 */
#include "Magnet/MotionListener.h"

#include "Input/InputEventManager.h"

namespace vl {

MotionListener::MotionListener(std::function<void(const QPointF& pointer)> onMove) {
    listener_ = std::make_shared<MouseListener>(
        std::vector{MouseEventType::moved},
        [onMove = std::move(onMove)](MouseEventType, const InputEvent& event) -> const InputEvent* {
            onMove(event.location);
            return &event; // the movement itself is never changed or swallowed
        });
    listener_->receivesEveryMove = true;
    InputEventManager::shared().addMouseListener(listener_);
}

MotionListener::~MotionListener() {
    InputEventManager::shared().removeMouseListener(listener_);
}

} // namespace vl
