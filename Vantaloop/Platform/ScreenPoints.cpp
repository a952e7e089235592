#include "Platform/ScreenPoints.h"

#include <algorithm>

namespace vl {

QPointF toPoints(const std::vector<ScreenRect>& screens, const QPointF& pixels) {
    const auto holder = std::find_if(screens.begin(), screens.end(), [&](const ScreenRect& s) {
        return pixels.x() >= s.frame.left() && pixels.x() < s.frame.right() && pixels.y() >= s.frame.top() &&
               pixels.y() < s.frame.bottom();
    });
    const auto screen = holder != screens.end() ? std::optional(*holder) : mainScreen(screens);
    if (!screen) return pixels;
    // Qt keeps a scaled screen's origin and divides offsets within it by the scale.
    const QPointF origin = screen->frame.topLeft();
    return origin + (pixels - origin) / screen->scale;
}

QPointF toPoints(const QPointF& pixels) {
    const auto system = WindowSystem::shared();
    return system ? toPoints(system->screens(), pixels) : pixels;
}

} // namespace vl
