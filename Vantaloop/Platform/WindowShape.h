#pragma once

#include "Platform/WindowSystem.h"

#include <QRect>

#include <memory>
#include <vector>

namespace vl {

// The shape of one of our own windows (an overlay that cannot be translucent without a
// compositor), changed piece by piece so that the desktop gets only what changed. Rectangles
// are in the window's own pixels. Main thread.
class WindowShape {
public:
    virtual ~WindowShape() = default;

    // Makes the window's shape exactly these rectangles. False when the desktop cannot shape
    // windows: the caller then shapes it by other means.
    virtual bool setShape(WindowNumber own, const std::vector<QRect>& rects) = 0;
    // Adds the rectangles to the window's shape.
    virtual bool addToShape(WindowNumber own, const std::vector<QRect>& rects) = 0;

    // Never null: without a desktop, one that shapes nothing.
    static std::shared_ptr<WindowShape> shared();
    static void setShared(std::shared_ptr<WindowShape> shape);
};

} // namespace vl
