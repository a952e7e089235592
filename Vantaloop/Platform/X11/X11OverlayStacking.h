#pragma once

#include "Platform/OverlayStacking.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <map>
#include <memory>

namespace vl::x11 {

class XConnection;
class X11ScreenChanges;

// Overlay stacking on X11. Our overlays are override-redirect windows (children of the root),
// so they are restacked with a plain ConfigureWindow against the target's top-level frame,
// without the window manager. Moves are heard as ConfigureNotify on that frame, on a second
// connection read by the Qt event loop; the screen is read with GetImage on the root window.
// Changes of every top-level window are heard on the same connection. Snapshots of the screen
// are copies in a server pixmap, made with IncludeInferiors so every window's pixels are in it.
class X11OverlayStacking final : public OverlayStacking {
public:
    // nullptr without an X display.
    static std::shared_ptr<X11OverlayStacking> open(const QByteArray& displayName = {});
    ~X11OverlayStacking() override;

    bool placeBelow(WindowNumber own, WindowNumber target) override;
    Observation observeFrame(WindowNumber target, std::function<void()> handler) override;
    ScreenPixels grabScreen(const QRect& area) override;
    // Copied into a pixmap of the server's at once (one round trip); the reader fetches that.
    std::function<ScreenPixels()> snapshotScreen(const QRect& area) override;
    Observation observeScreenChanges(std::function<void(const ScreenChange&)> handler) override;
    // Heard through the screen-change observers' connection (nothing while there are none).
    void watchContent(bool on) override;
    WindowContent windowContent(WindowNumber window, const std::vector<WindowNumber>& ignore) override;

    // The child of the root that holds the window (the window itself when unframed); 0 when gone.
    WindowNumber topLevelOf(WindowNumber window) override;
    std::unique_ptr<InputPad> createInputPad(const QRect& area,
                                             std::function<void(const PadEvent&)> handler) override;

private:
    X11OverlayStacking(std::unique_ptr<XConnection> requests, std::unique_ptr<XConnection> events);
    void select(xcb_window_t frame, bool on);

    struct Watch {
        xcb_window_t frame = 0;
        std::function<void()> handler;
    };
    std::shared_ptr<XConnection> requests_; // shared with snapshots still to be read
    std::shared_ptr<XConnection> events_;   // shared with the input pads, which read their events there
    std::shared_ptr<std::map<int, Watch>> watches_;
    int nextWatch_ = 1;
    // Made with the first screen-change observer.
    std::unique_ptr<X11ScreenChanges> screenChanges_;
    std::shared_ptr<std::map<int, std::function<void(const ScreenChange&)>>> screenObservers_;
};

} // namespace vl::x11
