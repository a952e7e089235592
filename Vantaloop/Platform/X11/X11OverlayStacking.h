#pragma once

#include "Platform/OverlayStacking.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <map>
#include <memory>

namespace vl::x11 {

class XConnection;

// Overlay stacking on X11. Our overlays are override-redirect windows (children of the root),
// so they are restacked with a plain ConfigureWindow against the target's top-level frame,
// without the window manager. Moves are heard as ConfigureNotify on that frame, on a second
// connection read by the Qt event loop; the screen is read with GetImage on the root window.
class X11OverlayStacking final : public OverlayStacking {
public:
    // nullptr without an X display.
    static std::shared_ptr<X11OverlayStacking> open(const QByteArray& displayName = {});
    ~X11OverlayStacking() override;

    bool placeBelow(WindowNumber own, WindowNumber target) override;
    Observation observeFrame(WindowNumber target, std::function<void()> handler) override;
    ScreenPixels grabScreen(const QRect& area) override;

    // The child of the root that holds the window (the window itself when unframed); 0 when gone.
    xcb_window_t topLevelOf(xcb_window_t window);

private:
    X11OverlayStacking(std::unique_ptr<XConnection> requests, std::unique_ptr<XConnection> events);
    void select(xcb_window_t frame, bool on);

    struct Watch {
        xcb_window_t frame = 0;
        std::function<void()> handler;
    };
    std::unique_ptr<XConnection> requests_;
    std::unique_ptr<XConnection> events_;
    std::shared_ptr<std::map<int, Watch>> watches_;
    int nextWatch_ = 1;
};

} // namespace vl::x11
