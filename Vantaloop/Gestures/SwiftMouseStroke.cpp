/*
 * Turns a stream of points into segments, each a direction and a length, and boils these down to
 * the list of directions that gestures are compared with. add() does the measuring; directions()
 * only reads, so it can be asked repeatedly in mid-stroke.
 */
#include "Gestures/SwiftMouseStroke.h"

#include <cmath>

namespace vl {

void SwiftMouseStroke::reset(QPointF start) {
    started_ = true;
    anchor_ = start;
    total_ = 0;
    segments_.clear();
}

void SwiftMouseStroke::add(QPointF point) {
    if (!started_) {
        reset(point);
        return;
    }
    const double dx = point.x() - anchor_.x();
    const double dy = point.y() - anchor_.y();
    const double distance = std::hypot(dx, dy);
    // Small jitter accumulates against the anchor until it adds up to a step.
    if (distance <= kStepLength) return;
    SwiftMouseDirection direction;
    if (std::abs(dy) > std::abs(dx))
        direction = dy > 0 ? SwiftMouseDirection::down : SwiftMouseDirection::up;
    else // a perfect diagonal counts as horizontal
        direction = dx > 0 ? SwiftMouseDirection::right : SwiftMouseDirection::left;
    if (!segments_.empty() && segments_.back().direction == direction)
        segments_.back().length += distance;
    else
        segments_.push_back({direction, distance});
    total_ += distance;
    anchor_ = point;
}

std::vector<SwiftMouseDirection> SwiftMouseStroke::directions(double minimumLength) const {
    std::vector<SwiftMouseDirection> result;
    if (segments_.empty()) return result;
    // A segment goes only when it fails both tests. For right 100, down 25, right 100 the total is
    // 225 and the threshold 90; with a minimum of 50 the down is dropped, and the two rights, now
    // neighbours, are reported once.
    const double threshold = kShareKept * total_;
    const SwiftMouseSegment* longest = nullptr;
    for (const SwiftMouseSegment& segment : segments_) {
        // The strict comparison keeps the earlier of two equally long segments.
        if (!longest || segment.length > longest->length) longest = &segment;
        if (segment.length < threshold && segment.length < minimumLength) continue;
        if (result.empty() || result.back() != segment.direction) result.push_back(segment.direction);
    }
    // Nothing long enough: the earliest longest segment stands for the stroke.
    if (result.empty()) result.push_back(longest->direction);
    return result;
}

std::vector<SwiftMouseDirection> recognizeDirections(const std::vector<QPointF>& path, double minimumLength) {
    if (path.size() < 2) return {};
    SwiftMouseStroke stroke(path.front());
    for (std::size_t i = 1; i < path.size(); ++i)
        stroke.add(path[i]);
    return stroke.directions(minimumLength);
}

} // namespace vl
