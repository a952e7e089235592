#include "Components/Motion.h"

#include <algorithm>
#include <cmath>

namespace vl::motion {
namespace {

// One coordinate of a cubic Bézier from 0 to 1 with control values a and b, at parameter s.
double bezierAt(double a, double b, double s) {
    const double r = 1 - s;
    return 3 * r * r * s * a + 3 * r * s * s * b + s * s * s;
}

} // namespace

double easeInOut(double progress) {
    const double x = std::clamp(progress, 0.0, 1.0);
    if (x <= 0 || x >= 1) return x;
    // The curve's x runs monotonically with its parameter: find the parameter by bisection.
    constexpr double x1 = 0.42, x2 = 0.58, y1 = 0.0, y2 = 1.0;
    double low = 0, high = 1, s = x;
    for (int i = 0; i < 40; ++i) {
        s = (low + high) / 2;
        if (bezierAt(x1, x2, s) < x)
            low = s;
        else
            high = s;
    }
    return bezierAt(y1, y2, (low + high) / 2);
}

TransitionLook transitionLook(Transition kind, double shown, const QSizeF& size) {
    const double t = std::clamp(shown, 0.0, 1.0);
    TransitionLook look;
    look.opacity = t;
    switch (kind) {
    case Transition::fadeScale:
        look.scale = t;
        break;
    case Transition::slideFadeFromLeading:
        look.offset = QPointF(-(1 - t) * size.width(), 0);
        break;
    case Transition::dropIn:
        look.scale = t;
        look.offset = QPointF(0, -(1 - t) * size.height());
        break;
    }
    return look;
}

} // namespace vl::motion
