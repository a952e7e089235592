/*
 * Computes where a dragged window goes and how large a resized one becomes. Both paths pick the
 * screen by the centre of the proposed frame, let WindowMagnet try to snap there, and otherwise
 * use the unsnapped proposal, which a resize also limits in size.
 */
#include "Magnet/MagnetGeometry.h"

#include "Input/Windows/WindowData.h"
#include "Magnet/WindowMagnet.h"

#include <algorithm>

namespace vl::MagnetGeometry {

std::optional<ScreenRect> screenForFrame(const QRectF& frame, const std::vector<ScreenRect>& screens) {
    if (screens.empty()) return std::nullopt;
    const QPointF centre(frame.x() + frame.width() * 0.5, frame.y() + frame.height() * 0.5);
    for (const ScreenRect& screen : screens)
        if (containsPoint(screen.frame, centre)) return screen;
    return screens.front();
}

std::optional<ScreenRect> screenAtPoint(const QPointF& point, const std::vector<ScreenRect>& screens) {
    if (screens.empty()) return std::nullopt;
    for (const ScreenRect& screen : screens)
        if (containsPoint(screen.frame, point)) return screen;
    return screens.front();
}

QPointF dragOrigin(const QRectF& windowStart, const QPointF& pointerStart, const QPointF& pointer,
                   const std::vector<ScreenRect>& screens, GridSet grids) {
    // Measured from the start of the drag and not from the last position, so earlier snaps do not
    // add up: a window from x = 100 with the pointer 30 further right is proposed at 130.
    const QPointF proposed = windowStart.topLeft() + (pointer - pointerStart);
    if (!grids.any()) return proposed;
    const QRectF frame(proposed, windowStart.size());
    const auto screen = screenForFrame(frame, screens);
    if (!screen) return proposed;
    const auto snap = WindowMagnet::snapOrigin(frame, WindowMagnet::snappingArea(*screen), grids);
    return snap.snapped ? QPointF(snap.x, snap.y) : proposed;
}

// With the origin at (200, 200) and the pointer at (250, 500), the result is 100 by 300.
QSizeF sizeForPointer(const QPointF& origin, const QPointF& pointer) {
    return {std::max(pointer.x() - origin.x(), kMinimumSide),
            std::max(pointer.y() - origin.y(), kMinimumSide)};
}

QSizeF resizedSize(const QPointF& origin, const QSizeF& proposed, const std::vector<ScreenRect>& screens,
                   GridSet grids) {
    const QRectF frame(origin, proposed);
    const auto screen = screenForFrame(frame, screens);
    if (!screen) return proposed;
    if (grids.any()) {
        const auto snap = WindowMagnet::snapSize(frame, WindowMagnet::snappingArea(*screen), grids);
        if (snap.snapped) return {snap.width, snap.height};
    }
    const QRectF& visible = screen->visibleFrame;
    // The minimum is applied last and therefore wins: a width of 2000 on a visible 1920 becomes
    // 1920, but a visible width below 100 still gives 100.
    return {std::max(std::min(proposed.width(), visible.width()), kMinimumSide),
            std::max(std::min(proposed.height(), visible.height()), kMinimumSide)};
}

} // namespace vl::MagnetGeometry
