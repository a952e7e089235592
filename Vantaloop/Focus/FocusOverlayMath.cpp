/*
 * Turns screen sizes, settings and window lists into the numbers and regions a screen overlay is
 * drawn and stacked with. Every function works from its arguments alone and keeps no state, so
 * calls may come in any order. The clear band is worked out once, in ComputedValues, and the blur
 * area takes its top edge from there. Degenerate input such as empty sizes, NaN or empty lists
 * gets a defined result.
 */
#include "Focus/FocusOverlayMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vl {

ComputedValues::ComputedValues(double screenHeight, double distancePercent) {
    // Negated so that a NaN height lands here too; the division below never sees it.
    if (!(screenHeight > 0)) {
        transitionEndRatio = 0;
        return;
    }
    transitionDistancePixels = distancePercent / 100.0 * screenHeight;
    menuBarRatio = std::min(1.0, menuBarHeight / screenHeight);
    // Height 1000 at 10 percent: (100 + 28) / 1000 = 0.128. The lower bound keeps a negative
    // distance from ending the fade inside the top strip.
    transitionEndRatio =
        std::clamp((transitionDistancePixels + menuBarHeight) / screenHeight, menuBarRatio, 1.0);
}

QRect behindBlurArea(QSize size, bool topTransparent, double distancePercent) {
    if (size.isEmpty()) return {};
    if (!topTransparent) return QRect(QPoint(0, 0), size);
    const ComputedValues band(size.height(), distancePercent);
    // Rounded up so a row the fade still partly covers stays unblurred: height 1050 at 5 percent
    // ends at 80.5, so blur starts at row 81.
    const int top = int(std::ceil(band.transitionEndRatio * size.height()));
    return QRect(0, top, size.width(), size.height() - top);
}

double clampUnit(double value) {
    // std::clamp would hand NaN back unchanged.
    if (std::isnan(value)) return 0;
    return std::clamp(value, 0.0, 1.0);
}

OpacityRange gradientOpacityRange(double opacity) {
    if (!std::isfinite(opacity)) opacity = 0;
    // Each end is clamped alone, so the range narrows near a limit: 0.95 gives 0.85 to 1.
    return {std::clamp(opacity - 0.1, 0.0, 1.0), std::clamp(opacity + 0.1, 0.0, 1.0)};
}

double dynamicGradientAlpha(const OpacityRange& range, double phase, int index, int count) {
    if (count <= 0) return range.lower;
    const double mid = (range.lower + range.upper) * 0.5;
    const double half = (range.upper - range.lower) * 0.5;
    return std::clamp(half * std::sin(phase + index * std::numbers::pi / count) + mid, 0.0, 1.0);
}

double FadeTiming::showHide() const {
    if (!compositor) return 0;
    return animation ? duration : 0.15;
}

double FadeTiming::crossfade() const {
    return compositor && animation ? duration : 0;
}

double FadeTiming::fadeOut(int fadingCount, bool slow) const {
    if (!compositor || !animation) return 0;
    // Tested before slow, which therefore counts only for a lone fade.
    if (fadingCount >= 2) return 2 * duration;
    return slow ? 4 * duration : duration;
}

std::optional<ScreenRect> screenForWindow(const std::vector<ScreenRect>& screens, const QRectF& bounds) {
    if (screens.empty()) return std::nullopt;
    const ScreenRect* best = &screens.front();
    double bestArea = 0;
    for (const auto& screen : screens) {
        const QRectF overlap = screen.frame.intersected(bounds);
        const double area = overlap.isValid() ? overlap.width() * overlap.height() : 0;
        // Strictly greater, so the earlier screen wins a tie.
        if (area > bestArea) {
            bestArea = area;
            best = &screen;
        }
    }
    return *best;
}

QRegion liveRegion(const QRectF& hole, const std::vector<QRectF>& frontToBack,
                   std::optional<std::size_t> aboveIndex) {
    // Aligned rects round outwards, so partly covered edge pixels count as live.
    QRegion region(hole.toAlignedRect());
    const std::size_t last = aboveIndex ? *aboveIndex : 0;
    for (std::size_t i = 0; i < frontToBack.size() && i <= last; ++i)
        region += frontToBack[i].toAlignedRect();
    return region;
}

WindowNumber stackingAnchor(const std::vector<WindowInfo>& frontToBack, WindowNumber front) {
    auto it = std::find_if(frontToBack.begin(), frontToBack.end(),
                           [front](const WindowInfo& w) { return w.number == front; });
    WindowNumber anchor = front;
    if (it == frontToBack.end()) return anchor;
    for (++it; it != frontToBack.end(); ++it) {
        // Docks move the anchor back, other system surfaces are passed over, and the desktop or
        // first application window ends the walk.
        if (it->type == WindowType::Dock)
            anchor = it->number;
        else if (it->type == WindowType::Desktop || !isSystemSurface(it->type))
            break;
    }
    return anchor;
}

QRegion overlayMask(const QRectF& screen, const QRectF& hole) {
    const QRect whole(QPoint(0, 0), screen.size().toSize());
    return QRegion(whole) - QRegion(hole.translated(-screen.topLeft()).toAlignedRect());
}

} // namespace vl
