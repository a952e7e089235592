#pragma once

#include "Platform/WindowShape.h"

#include <xcb/xcb.h>

#include <memory>

namespace vl::x11 {

// Window shapes through the X Shape extension, sent on the toolkit's own connection: our
// windows are made there, so a shape never overtakes the window it is for. A union adds a
// piece without sending the rest again.
class X11WindowShape final : public WindowShape {
public:
    // nullptr unless the toolkit runs on an X display that has the Shape extension.
    static std::shared_ptr<X11WindowShape> open();

    bool setShape(WindowNumber own, const std::vector<QRect>& rects) override;
    bool addToShape(WindowNumber own, const std::vector<QRect>& rects) override;

private:
    explicit X11WindowShape(xcb_connection_t* connection) : connection_(connection) {}
    bool shape(std::uint8_t operation, WindowNumber own, const std::vector<QRect>& rects);

    xcb_connection_t* connection_; // the toolkit's; it outlives every window we shape
};

} // namespace vl::x11
