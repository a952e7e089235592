#include "Magnet/WindowMagnet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <set>
#include <utility>

namespace vl::WindowMagnet {

namespace {

constexpr double kThresholdRatio = 0.0225;

// Lines at start + length * k / n for every boundary k / n of the given divisions. Each
// fraction is reduced first, so a line shared by several grids is computed once.
std::vector<double> linesAlong(double start, double length, GridSet grids, int (*divisions)(GridType)) {
    std::set<std::pair<int, int>> fractions = {{0, 1}, {1, 1}};
    for (const GridType type : kAllGridTypes) {
        if (!grids.contains(type)) continue;
        const int n = divisions(type);
        for (int k = 1; k < n; ++k) {
            const int common = std::gcd(k, n);
            fractions.emplace(k / common, n / common);
        }
    }
    std::vector<double> lines;
    lines.reserve(fractions.size());
    for (const auto& [k, n] : fractions)
        lines.push_back(k == n ? start + length : start + length * k / n);
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

std::optional<double> firstLineNear(const std::vector<double>& lines, double edge, double limit) {
    for (const double line : lines)
        if (std::abs(edge - line) <= limit) return line;
    return std::nullopt;
}

} // namespace

GridLines gridLines(const QRectF& area, GridSet grids) {
    return {linesAlong(area.x(), area.width(), grids, gridColumns),
            linesAlong(area.y(), area.height(), grids, gridRows)};
}

QRectF snappingArea(const ScreenRect& screen) {
    return screen.visibleFrame;
}

double threshold(const QRectF& area) {
    return std::min(area.width(), area.height()) * kThresholdRatio;
}

OriginSnap snapOrigin(const QRectF& bounds, const QRectF& area, GridSet grids) {
    const GridLines lines = gridLines(area, grids);
    const double limit = threshold(area);
    OriginSnap result{false, bounds.x(), bounds.y()};
    if (const auto line = firstLineNear(lines.vertical, bounds.x(), limit)) {
        result.x = *line;
        result.snapped = true;
    } else if (const auto right = firstLineNear(lines.vertical, bounds.x() + bounds.width(), limit)) {
        result.x = *right - bounds.width();
        result.snapped = true;
    }
    if (const auto line = firstLineNear(lines.horizontal, bounds.y(), limit)) {
        result.y = *line;
        result.snapped = true;
    } else if (const auto bottom = firstLineNear(lines.horizontal, bounds.y() + bounds.height(), limit)) {
        result.y = *bottom - bounds.height();
        result.snapped = true;
    }
    return result;
}

SizeSnap snapSize(const QRectF& bounds, const QRectF& area, GridSet grids) {
    const GridLines lines = gridLines(area, grids);
    const double limit = threshold(area);
    SizeSnap result;
    result.width = bounds.width();
    result.height = bounds.height();
    if (const auto right = firstLineNear(lines.vertical, bounds.x() + bounds.width(), limit)) {
        result.width = *right - bounds.x();
        result.widthSnapped = true;
    }
    if (const auto bottom = firstLineNear(lines.horizontal, bounds.y() + bounds.height(), limit)) {
        result.height = *bottom - bounds.y();
        result.heightSnapped = true;
    }
    result.snapped = result.widthSnapped || result.heightSnapped;
    return result;
}

} // namespace vl::WindowMagnet
