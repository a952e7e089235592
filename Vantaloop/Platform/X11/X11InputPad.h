#pragma once

#include "Platform/InputPad.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>

namespace vl::x11 {

class XConnection;

// An input pad on X11: an input-only, override-redirect window, so it draws nothing, the window
// manager leaves it alone, and the server hands it every press over its area and, through the
// press's implicit grab, every move until the release. It is made and driven on the events
// connection, which the Qt event loop reads; the other connection answers queries.
class X11InputPad final : public InputPad {
public:
    X11InputPad(std::shared_ptr<XConnection> events, std::shared_ptr<XConnection> requests, const QRect& area,
                std::function<void(const PadEvent&)> handler);
    ~X11InputPad() override;

    WindowNumber number() const override { return window_; }
    void setArea(const QRect& area) override;
    bool placeAbove(WindowNumber target) override;

private:
    std::shared_ptr<XConnection> events_;
    std::shared_ptr<XConnection> requests_;
    xcb_window_t window_ = 0;
    int handlerId_ = 0;
    QRect area_;
};

} // namespace vl::x11
