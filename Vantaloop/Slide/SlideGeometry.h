#pragma once

#include "Input/Windows/HiddenWindow.h"
#include "Platform/WindowSystem.h"

#include <QPointF>
#include <QRect>
#include <QRectF>

#include <optional>
#include <vector>

// Where a window can be slid and where it sits when shown and when slid away. Frames are
// global top-left points, y downwards; nothing here touches a window.
namespace vl::SlideGeometry {

// The visible strip at the bottom edge is never thinner than this.
inline constexpr double minimumBottomStrip = 28;
// A frame has reached a target when x, y, width and height each differ by less than this.
inline constexpr double reachedTolerance = 3;

// Which edges of a screen are outer edges: an edge another screen touches is not one, as a
// window slid there would show on the neighbour.
struct OuterEdges {
    bool left = true;
    bool right = true;
    bool bottom = true;
};
OuterEdges outerEdges(const QRectF& screen, const std::vector<QRectF>& allScreens);

// The edge a window frame can dock at, within `distance` of an outer edge; leftAndRight for
// a window reaching both sides; nothing when no edge is near. The top edge never counts.
std::optional<DockInfo> dockInfo(const QRectF& window, const QRectF& screen, double distance,
                                 OuterEdges edges = {});

// The frame moved inside the screen without resizing (flush left/top, then right/bottom).
QRectF clampedFrame(const QRectF& frame, const QRectF& screen);

// The frame of the shown window slid to the edge with `margin` points left visible.
QRectF hideFrame(DockAreaType edge, const QRectF& showFrame, const QRectF& screen, double margin);

bool isHidden(const HiddenWindow& window, const QRectF& bounds);
bool hasReachedShowFrame(const HiddenWindow& window, const QRectF& bounds);

// The screen holding the point, else the first screen; nothing when there is none.
std::optional<ScreenRect> screenFor(const QPointF& point, const std::vector<ScreenRect>& screens);

// Whether the pointer touches the window's edge along its shown frame (within `distance`).
bool pointerRevealsWindow(const QPointF& pointer, DockAreaType edge, const QRectF& showFrame,
                          const QRectF& screen, double distance);

// Whether a frame that a side-edge hide ended at can stand as the window's hide frame: window
// managers that keep part of every window on screen stop the move short of the margin. It can
// when the window did move towards its edge and at least half of its width is off the screen.
bool isAcceptedSideHideFrame(DockAreaType edge, const QRectF& frame, const QRectF& showFrame,
                             const QRectF& screen);

// Where a slid window goes after the screens changed. Its screen is the one holding the centre
// of its shown frame, else the one it overlaps most, else the main screen; its shown frame is
// moved inside that screen. When the window then still lies at the same outer edge, it stays
// slid there (`dock` set, the hide frame for the margin; empty at the bottom edge, which is
// measured at the next hide); otherwise it is to be put back at the shown frame. No screen at
// all: no screen in the result.
struct ScreenChangePlacement {
    std::optional<ScreenRect> screen;
    QRectF showFrame;
    std::optional<DockInfo> dock;
    QRectF hideFrame;
};
ScreenChangePlacement afterScreenChange(DockAreaType edge, const QRectF& showFrame,
                                        const std::vector<ScreenRect>& screens, double distance,
                                        double margin);

// Where a slid window that a screen change took off its screen goes once that screen is back:
// slid again at `edge` from `showFrame`, its shown frame when it left. Nothing while no screen
// holds the centre of that frame.
std::optional<ScreenChangePlacement> backOnItsScreen(DockAreaType edge, const QRectF& showFrame,
                                                     const std::vector<ScreenRect>& screens, double distance,
                                                     double margin);

// The part of a parked window's frame left on its screen, in whole pixels: where the pad that
// takes the presses on its strip lies. Empty when none of it shows.
QRect visibleStrip(const QRectF& frame, const QRectF& screen);

// Whether the frame spans the screen's width within `distance` on both sides (maximized).
bool spansScreenWidth(const QRectF& frame, const QRectF& screen, double distance);

} // namespace vl::SlideGeometry
