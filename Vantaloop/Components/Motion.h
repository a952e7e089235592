#pragma once

#include <QPointF>
#include <QSizeF>

namespace vl::motion {

// The usual ease-in-out curve (cubic Bézier through (0.42, 0) and (0.58, 1)): slow start, slow
// end. Progress outside 0...1 is clamped.
double easeInOut(double progress);

// Linear interpolation between two numbers.
inline double mix(double from, double to, double progress) {
    return from + (to - from) * progress;
}

// How a view that comes and goes is drawn at a point of its transition. `shown` runs from 0
// (gone) to 1 (in place); the same look serves the way in and the way out.
struct TransitionLook {
    double opacity = 1;
    double scale = 1; // about the view's centre
    QPointF offset;   // added to the view's position
};

enum class Transition {
    fadeScale,            // fades and grows from nothing
    slideFadeFromLeading, // slides in from the left by its own width and fades
    dropIn,               // slides down from above by its own height, fades and grows
};

TransitionLook transitionLook(Transition kind, double shown, const QSizeF& size);

} // namespace vl::motion
