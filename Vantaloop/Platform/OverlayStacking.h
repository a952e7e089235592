#pragma once

#include "Base/NotificationCenter.h"
#include "Platform/WindowSystem.h"

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

namespace vl {

// What the screen showed in a rectangle: rows of 32-bit pixels (0xffRRGGBB each), top to bottom,
// without padding. Empty when the screen could not be read.
struct ScreenPixels {
    QSize size;
    QByteArray data;
    bool isNull() const { return data.isEmpty(); }
};

// Keeping one of our own unmanaged top-level windows (an overlay) directly below another
// application's window, hearing when that window moves, and reading the screen's pixels for
// desktops without a compositor. Main thread.
class OverlayStacking {
public:
    virtual ~OverlayStacking() = default;

    // Restacks our window `own` directly below the window `target` (below its frame when the
    // window manager framed it). False when either is gone or the request failed.
    virtual bool placeBelow(WindowNumber own, WindowNumber target) = 0;
    // Calls the handler on the main thread after the window moved or changed size; inert once
    // the window is gone.
    [[nodiscard]] virtual Observation observeFrame(WindowNumber target, std::function<void()> handler) = 0;
    // What the screen shows in that rectangle (window-system pixels).
    virtual ScreenPixels grabScreen(const QRect& area) = 0;

    // Never null: without a desktop, one that places nothing and grabs nothing.
    static std::shared_ptr<OverlayStacking> shared();
    static void setShared(std::shared_ptr<OverlayStacking> stacking);
};

} // namespace vl
