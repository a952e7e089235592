/*
 * Computes the grid lines over an area and snaps window edges to them. The enabled grids are first
 * reduced to a set of denominators, which then picks its lines from one sorted table of fractions.
 * Both the full line lists and the edge search walk the lines through the same visitor; the search
 * stops at its first hit. Moving and resizing share that search and differ only in which edges
 * they try and what they adjust.
 */
#include "Magnet/WindowMagnet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <utility>

namespace vl::WindowMagnet {

namespace {

constexpr double kThresholdRatio = 0.0225;

struct Fraction {
    int k;
    int n; // reduced: k / n in lowest terms
};

// Every boundary k / n (0 <= k <= n) a grid of up to 12 divisions can have, once each, ascending.
const std::vector<Fraction>& allFractions() {
    static const std::vector<Fraction> fractions = [] {
        std::vector<Fraction> list;
        // The gcd test keeps one form of each boundary: 2/4 is dropped because 1/2 is listed. As
        // gcd(0, n) is n, the start appears only as 0/1.
        for (int n = 1; n <= 12; ++n)
            for (int k = 0; k <= n; ++k)
                if (std::gcd(k, n) == 1) list.push_back({k, n});
        // Cross-multiplying compares exactly, without rounding: 1/3 comes before 2/5 because 1 * 5
        // < 2 * 3.
        std::sort(list.begin(), list.end(), [](Fraction a, Fraction b) { return a.k * b.n < b.k * a.n; });
        return list;
    }();
    return fractions;
}

// Which reduced denominators the enabled grids divide into: bit n for n = 1 ... 12.
unsigned denominators(GridSet grids, int (*divisions)(GridType)) {
    unsigned bits = 1u << 1; // the area's edges
    for (const GridType type : kAllGridTypes) {
        if (!grids.contains(type)) continue;
        const int count = divisions(type);
        // A count of 6 sets bits 2, 3 and 6, which yields the lines at 1/6, 1/3, 1/2, 2/3 and 5/6.
        // The fraction table ends at 12, so a larger count needs a longer table as well.
        for (int n = 2; n <= count; ++n)
            if (count % n == 0) bits |= 1u << n;
    }
    return bits;
}

// Calls `line` with each line along one axis, ascending and without repeats, until it returns true.
template <typename Visit>
void forEachLine(double start, double length, GridSet grids, int (*divisions)(GridType), Visit line) {
    const unsigned bits = denominators(grids, divisions);
    bool first = true;
    double previous = 0;
    for (const Fraction f : allFractions()) {
        if (!(bits & (1u << f.n))) continue;
        const double value = f.k == f.n ? start + length : start + length * f.k / f.n;
        // Different fractions can land on the same value, as they all do when the length is zero.
        if (!first && value == previous) continue;
        first = false;
        previous = value;
        if (line(value)) return;
    }
}

// The first line (ascending) within the limit of the edge.
std::optional<double> firstLineNear(double start, double length, GridSet grids, int (*divisions)(GridType),
                                    double edge, double limit) {
    std::optional<double> found;
    forEachLine(start, length, grids, divisions, [&](double line) {
        if (std::abs(edge - line) > limit) return false;
        found = line;
        return true;
    });
    return found;
}

} // namespace

GridLines gridLines(const QRectF& area, GridSet grids) {
    GridLines lines;
    forEachLine(area.x(), area.width(), grids, gridColumns, [&](double line) {
        lines.vertical.push_back(line);
        return false;
    });
    forEachLine(area.y(), area.height(), grids, gridRows, [&](double line) {
        lines.horizontal.push_back(line);
        return false;
    });
    return lines;
}

QRectF snappingArea(const ScreenRect& screen) {
    return screen.visibleFrame;
}

// The shorter side decides: an area of 1440 by 900 gives 900 * 0.0225 = 20.25.
double threshold(const QRectF& area) {
    return std::min(area.width(), area.height()) * kThresholdRatio;
}

OriginSnap snapOrigin(const QRectF& bounds, const QRectF& area, GridSet grids) {
    const double limit = threshold(area);
    const auto vertical = [&](double edge) {
        return firstLineNear(area.x(), area.width(), grids, gridColumns, edge, limit);
    };
    const auto horizontal = [&](double edge) {
        return firstLineNear(area.y(), area.height(), grids, gridRows, edge, limit);
    };
    OriginSnap result{false, bounds.x(), bounds.y()};
    // The test is whether a line was found, not its value, so a line at coordinate 0 counts.
    if (const auto line = vertical(bounds.x())) {
        result.x = *line;
        result.snapped = true;
    } else if (const auto right = vertical(bounds.x() + bounds.width())) {
        // In an area 1200 by 800 at 0, with two columns, the limit is 18. A window at x 290, 300
        // wide, has no line near its left edge; its right edge at 590 is near 600, so x becomes
        // 300.
        result.x = *right - bounds.width();
        result.snapped = true;
    }
    if (const auto line = horizontal(bounds.y())) {
        result.y = *line;
        result.snapped = true;
    } else if (const auto bottom = horizontal(bounds.y() + bounds.height())) {
        result.y = *bottom - bounds.height();
        result.snapped = true;
    }
    return result;
}

SizeSnap snapSize(const QRectF& bounds, const QRectF& area, GridSet grids) {
    const double limit = threshold(area);
    SizeSnap result;
    result.width = bounds.width();
    result.height = bounds.height();
    if (const auto right =
            firstLineNear(area.x(), area.width(), grids, gridColumns, bounds.x() + bounds.width(), limit)) {
        // The left edge stays, so the width runs from it to the line: from x 100 to a line at 600
        // it is 500.
        result.width = *right - bounds.x();
        result.widthSnapped = true;
    }
    if (const auto bottom =
            firstLineNear(area.y(), area.height(), grids, gridRows, bounds.y() + bounds.height(), limit)) {
        result.height = *bottom - bounds.y();
        result.heightSnapped = true;
    }
    result.snapped = result.widthSnapped || result.heightSnapped;
    return result;
}

} // namespace vl::WindowMagnet
