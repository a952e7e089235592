#pragma once

#include <QPointF>

#include <variant>
#include <vector>

namespace vl {

// The right button as the gesture monitor tracks it. Points are global top-left coordinates.
namespace SwiftMouseDrag {
struct Idle {};
// The press was taken; no stroke yet.
struct Waiting {
    QPointF point;
    double timestamp = 0; // Clock::monotonic() at the press
};
// The pointer went far enough: a stroke, its path beginning at the press point.
struct Dragging {
    QPointF startPoint;
    QPointF currentPoint;
    std::vector<QPointF> path;
};
} // namespace SwiftMouseDrag

using SwiftMouseDragState =
    std::variant<SwiftMouseDrag::Idle, SwiftMouseDrag::Waiting, SwiftMouseDrag::Dragging>;

} // namespace vl
