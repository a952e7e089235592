/*
 * Works out from rectangles alone where a window docks, where it hides and when the pointer brings
 * it back; it keeps no state and moves nothing. outerEdges finds the edges without a neighbouring
 * screen, dockInfo picks one of them for a window, and hideFrame gives the place beyond it.
 * afterScreenChange runs these steps again for a changed set of screens. y grows downwards, and
 * right and bottom are the true edges of a QRectF, left + width and top + height.
 */
#include "Slide/SlideGeometry.h"

#include <algorithm>

namespace vl::SlideGeometry {

namespace {

bool overlaps(double aStart, double aEnd, double bStart, double bEnd) {
    // Strict, so ranges that merely touch do not overlap: 0–1080 and 1080–2160 give 1080 > 1080,
    // false. Screens meeting at a corner therefore block no edge.
    return std::min(aEnd, bEnd) > std::max(aStart, bStart);
}

} // namespace

OuterEdges outerEdges(const QRectF& screen, const std::vector<QRectF>& allScreens) {
    OuterEdges edges;
    for (const QRectF& other : allScreens) {
        if (other == screen) continue;
        const bool sideBySide = overlaps(screen.top(), screen.bottom(), other.top(), other.bottom());
        // An edge is lost when another screen touches or crosses it and reaches beyond, since a
        // window slid out there would appear on that screen. With screens at 0–1920 and 1920–3840
        // in the same rows, the first loses its right edge and the second its left. A gap between
        // them leaves both edges open.
        if (sideBySide && other.right() >= screen.left() && other.left() < screen.left()) edges.left = false;
        if (sideBySide && other.left() <= screen.right() && other.right() > screen.right())
            edges.right = false;
        const bool stacked = overlaps(screen.left(), screen.right(), other.left(), other.right());
        if (stacked && other.top() <= screen.bottom() && other.bottom() > screen.bottom())
            edges.bottom = false;
    }
    return edges;
}

std::optional<DockInfo> dockInfo(const QRectF& r, const QRectF& s, double distance, OuterEdges edges) {
    // An edge already passed counts as near too: at distance 15 on a screen starting at 0, a left
    // side at 12 or at -100 both qualify.
    const bool nearLeft = edges.left && r.left() <= s.left() + distance;
    const bool nearRight = edges.right && r.right() >= s.right() - distance;
    const bool nearBottom = edges.bottom && r.bottom() >= s.bottom() - distance;
    if (nearLeft && nearRight)
        return DockInfo{DockAreaType::leftAndRight, r.topLeft(), QPointF(r.right(), r.bottom())};

    std::optional<DockInfo> best;
    // Below zero, so that a candidate of size 0 is still taken.
    double bestSize = -1;
    auto consider = [&](DockAreaType type, double size, QPointF start, QPointF end) {
        if (size > bestSize) { // on equal sizes the earlier candidate stays
            best = DockInfo{type, start, end};
            bestSize = size;
        }
    };
    if (nearLeft)
        consider(DockAreaType::left, r.height(), r.topLeft(), QPointF(r.left(), r.bottom()));
    else if (nearRight)
        consider(DockAreaType::right, r.height(), QPointF(r.right(), r.top()),
                 QPointF(r.right(), r.bottom()));
    // In a corner the longer side wins: a window 800 wide and 600 high at the bottom left docks at
    // the bottom. A square one stays with the side edge, which was considered first.
    if (nearBottom)
        consider(DockAreaType::bottom, r.width(), QPointF(r.left(), r.bottom()),
                 QPointF(r.right(), r.bottom()));
    return best;
}

QRectF clampedFrame(const QRectF& frame, const QRectF& s) {
    QRectF f = frame;
    if (f.left() < s.left()) f.moveLeft(s.left());
    // Checked after the left side, so the right one wins when the window is wider than the screen:
    // 2000 on 0–1920 ends at left = -80. Likewise the bottom wins over the top.
    if (f.right() > s.right()) f.moveLeft(s.right() - f.width());
    if (f.top() < s.top()) f.moveTop(s.top());
    if (f.bottom() > s.bottom()) f.moveTop(s.bottom() - f.height());
    return f;
}

QRectF hideFrame(DockAreaType edge, const QRectF& w, const QRectF& f, double margin) {
    // The window keeps its size and leaves a strip of the margin's width on screen: 800 wide at
    // the left edge of 0 with margin 10 goes to x = -790, its right side at 10. The bottom strip
    // is never thinner than minimumBottomStrip. Other dock types leave the frame unchanged.
    switch (edge) {
    case DockAreaType::bottom:
        return QRectF(w.x(), f.bottom() - std::max(minimumBottomStrip, margin), w.width(), w.height());
    case DockAreaType::right:
        return QRectF(f.right() - margin, w.y(), w.width(), w.height());
    case DockAreaType::left:
        return QRectF(f.left() - w.width() + margin, w.y(), w.width(), w.height());
    default:
        return w;
    }
}

bool isHidden(const HiddenWindow& window, const QRectF& bounds) {
    // Compared with a tolerance, so a window that stops slightly off the requested frame still
    // counts as there.
    return nearRect(bounds, window.hideBounds, reachedTolerance);
}

bool hasReachedShowFrame(const HiddenWindow& window, const QRectF& bounds) {
    return nearRect(bounds, window.showBounds, reachedTolerance);
}

std::optional<ScreenRect> screenFor(const QPointF& point, const std::vector<ScreenRect>& screens) {
    // A point outside all the screens gets the first one; the result is empty only for an empty
    // list.
    for (const auto& screen : screens)
        if (containsPoint(screen.frame, point)) return screen;
    if (screens.empty()) return std::nullopt;
    return screens.front();
}

bool pointerRevealsWindow(const QPointF& p, DockAreaType edge, const QRectF& w, const QRectF& s,
                          double distance) {
    // Of the window's frame only the extent along the edge matters. hideFrame does not change that
    // extent, so the shown and the hidden frame give the same answer.
    switch (edge) {
    case DockAreaType::bottom:
        return w.left() <= p.x() && p.x() <= w.right() && p.y() >= s.bottom() - distance;
    case DockAreaType::right:
        return w.top() <= p.y() && p.y() <= w.bottom() && p.x() >= s.right() - distance;
    case DockAreaType::left:
        return w.top() <= p.y() && p.y() <= w.bottom() && p.x() <= s.left() + distance;
    default:
        return false;
    }
}

bool isAcceptedSideHideFrame(DockAreaType edge, const QRectF& frame, const QRectF& show, const QRectF& s) {
    switch (edge) {
    case DockAreaType::left:
        // For a side window that stopped short of its hide frame: it must have left its shown
        // place and have at least half its width off screen. At a left edge of 0, a window 800
        // wide passes at x = -400 but not at -399.
        return frame.left() <= show.left() - reachedTolerance && s.left() - frame.left() >= frame.width() / 2;
    case DockAreaType::right:
        return frame.left() >= show.left() + reachedTolerance &&
               frame.right() - s.right() >= frame.width() / 2;
    default:
        return false;
    }
}

ScreenChangePlacement afterScreenChange(DockAreaType edge, const QRectF& showFrame,
                                        const std::vector<ScreenRect>& screens, double distance,
                                        double margin) {
    ScreenChangePlacement placed;
    placed.showFrame = showFrame;
    if (screens.empty()) return placed;
    const ScreenRect* target = nullptr;
    // The screen holding the centre wins at once, otherwise the one with the largest common area.
    // Starting from 0 with a strict comparison leaves the target null when no screen is touched,
    // and the primary or first screen then steps in.
    double mostOverlap = 0;
    for (const auto& screen : screens) {
        if (containsPoint(screen.frame, showFrame.center())) {
            target = &screen;
            break;
        }
        const QRectF common = screen.frame.intersected(showFrame);
        if (const double overlap = common.width() * common.height(); overlap > mostOverlap) {
            mostOverlap = overlap;
            target = &screen;
        }
    }
    if (!target) {
        const auto primary =
            std::find_if(screens.begin(), screens.end(), [](const ScreenRect& s) { return s.isPrimary; });
        target = primary != screens.end() ? &*primary : &screens.front();
    }
    placed.screen = *target;
    // Clamped before the dock test, so the edge is judged where the window will really stand.
    placed.showFrame = clampedFrame(showFrame, target->frame);
    std::vector<QRectF> frames;
    for (const auto& screen : screens)
        frames.push_back(screen.frame);
    const auto dock = dockInfo(placed.showFrame, target->frame, distance, outerEdges(target->frame, frames));
    // No dock in the result tells the caller that the window can't stay hidden at this edge. A
    // window whose right side was at 1920 is no longer near the edge once the screen is 2560 wide.
    if (!dock || dock->mainDockArea != edge) return placed;
    placed.dock = dock;
    // A bottom dock is returned without a hide frame, so callers must not expect one there.
    if (edge != DockAreaType::bottom)
        placed.hideFrame = hideFrame(edge, placed.showFrame, target->frame, margin);
    return placed;
}

std::optional<ScreenChangePlacement> backOnItsScreen(DockAreaType edge, const QRectF& showFrame,
                                                     const std::vector<ScreenRect>& screens, double distance,
                                                     double margin) {
    // Unlike afterScreenChange, this takes no substitute screen: without one under the frame's
    // centre there is no placement.
    if (std::none_of(screens.begin(), screens.end(),
                     [&](const ScreenRect& s) { return containsPoint(s.frame, showFrame.center()); }))
        return std::nullopt;
    return afterScreenChange(edge, showFrame, screens, distance, margin);
}

QRect visibleStrip(const QRectF& frame, const QRectF& screen) {
    const QRectF shown = frame.intersected(screen);
    // Rounded outwards, so partly covered pixels belong to the strip: 10.4 to 20.2 becomes 10 to
    // 21.
    return shown.isEmpty() ? QRect() : shown.toAlignedRect();
}

bool spansScreenWidth(const QRectF& frame, const QRectF& s, double distance) {
    // The same test as for leftAndRight in dockInfo, but neighbouring screens play no part.
    return frame.left() <= s.left() + distance && frame.right() >= s.right() - distance;
}

} // namespace vl::SlideGeometry
