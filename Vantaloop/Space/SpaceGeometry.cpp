/*
 * Converts window frames between global coordinates and positions relative to a screen, and
 * matches a snapshot's screens to the ones present now. A screen index is a position in the list
 * sortedScreens returns, so callers pass lists in that order. targetFrame depends on the mapping
 * mapScreens builds, while invalidValues vets stored numbers before any such arithmetic. Nothing
 * here keeps state between calls.
 */
#include "Space/SpaceGeometry.h"

#include <algorithm>
#include <cmath>

namespace vl::SpaceGeometry {

namespace {
// Larger than any desktop: values beyond it are damage, not layout.
constexpr double coordinateLimit = 1'000'000.0;
constexpr qint64 screenIndexLimit = 64;

bool saneRect(const QRectF& rect, bool needsSize) {
    const double values[] = {rect.x(), rect.y(), rect.width(), rect.height()};
    // The finite test is needed besides the limit: a NaN compares false with everything, so the
    // limit alone would let it through.
    for (const double v : values)
        if (!std::isfinite(v) || std::abs(v) > coordinateLimit) return false;
    return !needsSize || (rect.width() > 0 && rect.height() > 0);
}
} // namespace

std::vector<ScreenRect> sortedScreens(std::vector<ScreenRect> screens) {
    // Stable, so screens with the same top-left corner keep the order they came in.
    std::stable_sort(screens.begin(), screens.end(), [](const ScreenRect& a, const ScreenRect& b) {
        if (a.frame.x() != b.frame.x()) return a.frame.x() < b.frame.x();
        return a.frame.y() < b.frame.y();
    });
    return screens;
}

int screenIndexOfWindow(const QRectF& bounds, const std::vector<ScreenRect>& sorted) {
    double best = 0;
    int result = 0;
    for (int j = 0; j < int(sorted.size()); ++j) {
        const QRectF overlap = sorted[size_t(j)].frame.intersected(bounds);
        const double area = overlap.isValid() ? overlap.width() * overlap.height() : 0.0;
        // Strictly greater keeps the first screen on a tie. A window half on screen 0 and half on
        // screen 1 belongs to 0.
        if (area > best) {
            best = area;
            result = j;
        }
    }
    return result;
}

std::optional<int> screenHolding(const QRectF& bounds, const std::vector<ScreenRect>& sorted) {
    const int index = screenIndexOfWindow(bounds, sorted);
    // Index 0 also stands for an empty list and for no overlap, so both are ruled out here before
    // the index is trusted.
    if (index >= int(sorted.size())) return std::nullopt;
    const QRectF overlap = sorted[size_t(index)].frame.intersected(bounds);
    if (!overlap.isValid() || overlap.isEmpty()) return std::nullopt;
    return index;
}

QRectF relativeFrame(int screenIndex, const QRectF& bounds, const std::vector<ScreenRect>& sorted) {
    if (screenIndex < 0 || screenIndex >= int(sorted.size())) return bounds;
    const QPointF origin = sorted[size_t(screenIndex)].frame.topLeft();
    // With the screen's corner at (1920, 0), a window at (2000, 100) becomes (80, 100); its size
    // is untouched.
    return QRectF(bounds.topLeft() - origin, bounds.size());
}

std::map<qint64, int> mapScreens(const QList<ScreenInfo>& saved, const std::vector<ScreenRect>& sorted) {
    const int n = int(sorted.size());
    std::map<qint64, int> mapping;
    std::set<int> taken;
    const auto sameSize = [&](int current, const ScreenInfo& screen) {
        const QRectF& frame = sorted[size_t(current)].frame;
        return frame.width() == screen.frame.width() && frame.height() == screen.frame.height();
    };
    // This pass covers the whole list before the next one starts, so a screen that can keep its
    // index is not taken by another. Take saved sizes A, B, B and current sizes B, B, A: index 1
    // stays 1, then 0 goes to 2 and 2 goes to 0.
    for (const ScreenInfo& screen : saved) {
        const qint64 k = screen.screenIndex;
        // The bounds are tested on the 64-bit value first, so the casts to int below cannot cut
        // off a large stored index.
        if (k < 0 || k >= n || taken.count(int(k)) || mapping.count(k)) continue;
        if (!sameSize(int(k), screen)) continue;
        mapping[k] = int(k);
        taken.insert(int(k));
    }
    for (const ScreenInfo& screen : saved) {
        const qint64 k = screen.screenIndex;
        if (mapping.count(k)) continue;
        for (int j = 0; j < n; ++j) {
            if (taken.count(j) || !sameSize(j, screen)) continue;
            mapping[k] = j;
            taken.insert(j);
            break;
        }
    }
    // A saved screen with no free match is simply absent, and targetFrame then gives nothing for
    // its windows.
    return mapping;
}

std::optional<QRectF> targetFrame(const WindowSnapshot& window, const std::map<qint64, int>& mapping,
                                  const std::vector<ScreenRect>& sorted) {
    const auto found = mapping.find(window.screenIndex);
    if (found == mapping.end() || found->second < 0 || found->second >= int(sorted.size()))
        return std::nullopt;
    const QPointF origin = sorted[size_t(found->second)].frame.topLeft();
    return QRectF(origin + window.relativeFrame.topLeft(), window.relativeFrame.size());
}

bool withinTolerance(const QRectF& current, const QRectF& target, double tolerance) {
    // The four differences are judged separately, not summed: x and width may both be off by 5 and
    // still pass, but 5.1 in one of them fails.
    return std::abs(current.x() - target.x()) <= tolerance &&
           std::abs(current.y() - target.y()) <= tolerance &&
           std::abs(current.width() - target.width()) <= tolerance &&
           std::abs(current.height() - target.height()) <= tolerance;
}

std::optional<QString> invalidValues(const SpaceTable& space) {
    // Screens are checked before windows and the first problem found is the one reported.
    for (const ScreenInfo& screen : space.screens) {
        if (screen.screenIndex < 0 || screen.screenIndex >= screenIndexLimit)
            return QStringLiteral("screen index %1 out of range").arg(screen.screenIndex);
        if (!saneRect(screen.frame, true))
            return QStringLiteral("screen %1 has no sane frame").arg(screen.screenIndex);
    }
    for (const WindowSnapshot& window : space.windows) {
        if (window.screenIndex < 0 || window.screenIndex >= screenIndexLimit)
            return QStringLiteral("window screen index %1 out of range").arg(window.screenIndex);
        if (!saneRect(window.relativeFrame, true))
            return QStringLiteral("window of %1 has no sane frame").arg(window.bundleIdentifier);
    }
    return std::nullopt;
}

} // namespace vl::SpaceGeometry
