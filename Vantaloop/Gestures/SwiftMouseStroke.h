#pragma once

#include "Gestures/SwiftMouseDirection.h"

#include <QPointF>

#include <vector>

namespace vl {

struct SwiftMouseSegment {
    SwiftMouseDirection direction = SwiftMouseDirection::unknown;
    double length = 0; // points
    friend bool operator==(const SwiftMouseSegment&, const SwiftMouseSegment&) = default;
};

// Reads the directions of one right-button stroke as its points arrive: each point costs
// constant work, and reading the directions costs one pass over the few segments. Points are
// global top-left coordinates (y grows downwards, so a step towards the screen's bottom is down).
class SwiftMouseStroke {
public:
    // A step is named only once the pointer is more than this far from the last anchor.
    static constexpr double kStepLength = 20.0;
    // A segment shorter than this share of the whole stroke (and than the gesture distance)
    // is dropped as a wobble.
    static constexpr double kShareKept = 0.4;

    SwiftMouseStroke() = default;
    explicit SwiftMouseStroke(QPointF start) { reset(start); }

    void reset(QPointF start);
    void add(QPointF point);

    const std::vector<SwiftMouseSegment>& segments() const { return segments_; }
    // The stroke's directions, neighbours never equal; `minimumLength` is the user's gesture
    // distance: segments at least that long, or at least 40 % of the stroke, are kept.
    std::vector<SwiftMouseDirection> directions(double minimumLength) const;

private:
    bool started_ = false;
    QPointF anchor_;
    double total_ = 0;
    std::vector<SwiftMouseSegment> segments_;
};

// The whole path at once: the first point is where the button went down.
std::vector<SwiftMouseDirection> recognizeDirections(const std::vector<QPointF>& path, double minimumLength);

} // namespace vl
