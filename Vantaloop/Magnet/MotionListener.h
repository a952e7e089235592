#pragma once

#include <QPointF>

#include <functional>
#include <memory>

namespace vl {

class MouseListener;

// Hears every plain pointer movement, unthrottled, while it lives: the input manager then asks
// its source for movements, and stops asking once the listener is gone.
class MotionListener {
public:
    explicit MotionListener(std::function<void(const QPointF& pointer)> onMove);
    ~MotionListener();
    MotionListener(const MotionListener&) = delete;
    MotionListener& operator=(const MotionListener&) = delete;

private:
    std::shared_ptr<MouseListener> listener_;
};

} // namespace vl
