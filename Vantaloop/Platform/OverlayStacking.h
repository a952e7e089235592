#pragma once

#include "Base/NotificationCenter.h"
#include "Platform/InputPad.h"
#include "Platform/WindowSystem.h"

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <vector>

namespace vl {

// What the screen showed in a rectangle: rows of 32-bit pixels (0xffRRGGBB each), top to bottom,
// without padding. Empty when the screen could not be read.
struct ScreenPixels {
    QSize size;
    QByteArray data;
    bool isNull() const { return data.isEmpty(); }
};

// Something changed on screen: a top-level window of any client (menus and tooltips included)
// appeared, went away, moved, changed size or was restacked, or the user switched workspaces.
struct ScreenChange {
    WindowNumber window = 0; // the top-level window that changed; 0 for a workspace switch
    QRect before;            // where it showed (window-system pixels); empty when it did not
    QRect after;             // where it shows now; empty when it no longer does
    bool workspace = false;  // the whole screen shows another workspace
    bool content = false;    // only the window's own pixels changed (before == after); see watchContent
};

// What a top-level window holds, covered parts included, read while its content is watched.
struct WindowContent {
    QRect rect;                 // the window's inside (window-system pixels)
    std::vector<QRect> visible; // where the screen would show it if the ignored windows were gone
    // Fetches its pixels over `rect`, once, on any thread.
    std::function<ScreenPixels()> read;
    bool isNull() const { return !read; }
};

// Keeping one of our own unmanaged top-level windows (an overlay) directly below another
// application's window, hearing when that window moves, reading the screen's pixels for
// desktops without a compositor, and making input pads. Main thread.
class OverlayStacking {
public:
    virtual ~OverlayStacking() = default;

    // Restacks our window `own` directly below the window `target` (below its frame when the
    // window manager framed it). False when either is gone or the request failed.
    virtual bool placeBelow(WindowNumber own, WindowNumber target) = 0;
    // Calls the handler on the main thread after the window moved or changed size; inert once
    // the window is gone.
    [[nodiscard]] virtual Observation observeFrame(WindowNumber target, std::function<void()> handler) = 0;
    // What the screen shows in that rectangle (window-system pixels). Any thread.
    virtual ScreenPixels grabScreen(const QRect& area) = 0;
    // What the screen shows in that rectangle now, kept aside by the window system: whatever
    // shows there afterwards (our own windows included) is not in it. Its pixels are fetched by
    // the reader, once, on any thread, so the costly transfer can run off the main thread. Main
    // thread; by default the pixels are read at once.
    virtual std::function<ScreenPixels()> snapshotScreen(const QRect& area);
    // The top-level window that holds `window` on screen (its frame when framed); the window
    // itself where there is no such thing.
    virtual WindowNumber topLevelOf(WindowNumber window) { return window; }
    // Calls the handler on the main thread for every change of what the screen shows below and
    // around our overlays (see ScreenChange); our own overlays' changes included.
    [[nodiscard]] virtual Observation
    observeScreenChanges(std::function<void(const ScreenChange&)> /*handler*/) {
        return {};
    }

    // While on, the window system keeps the pixels of every managed top-level window even where
    // others cover it, and each change of them is reported to the screen-change observers as a
    // content change. Off at first; costs the window system a copy of each window while on.
    virtual void watchContent(bool /*on*/) {}
    // The content of a top-level window reported by a content change, and where it would show
    // if the `ignore` windows (our overlays) were gone; null when it is gone or not kept.
    virtual WindowContent windowContent(WindowNumber /*window*/,
                                        const std::vector<WindowNumber>& /*ignore*/) {
        return {};
    }

    // An input pad over the area (window-system pixels), on top of every window until placed, its
    // events handed to the handler on the main thread. Null where the desktop cannot make one.
    virtual std::unique_ptr<InputPad> createInputPad(const QRect& /*area*/,
                                                     std::function<void(const PadEvent&)> /*handler*/) {
        return nullptr;
    }

    // Never null: without a desktop, one that places nothing and grabs nothing.
    static std::shared_ptr<OverlayStacking> shared();
    static void setShared(std::shared_ptr<OverlayStacking> stacking);
};

} // namespace vl
