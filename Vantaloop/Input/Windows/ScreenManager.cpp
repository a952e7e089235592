/*
 * Picks a screen and centres a window on it; centerWindow applies the position centeredOrigin
 * computes, and neither keeps state.
 */
#include "Input/Windows/ScreenManager.h"

#include "Input/Windows/WindowData.h"

#include <QWidget>

namespace vl::ScreenManager {

std::optional<ScreenRect> screenUnderMouse() {
    auto system = WindowSystem::shared();
    const auto screens = system->screens();
    const QPointF pointer = system->pointerLocation();
    for (const auto& screen : screens)
        if (containsPoint(screen.frame, pointer)) return screen;
    return mainScreen(screens);
}

std::optional<QPointF> centeredOrigin(const QSizeF& windowSize, const ScreenRect& screen) {
    if (windowSize.width() <= 0 || windowSize.height() <= 0) return std::nullopt;
    if (screen.frame.width() <= 0 || screen.frame.height() <= 0) return std::nullopt;
    // Converted because windowSize is in points. An 800 x 600 window in a visible frame of 1920 x
    // 1040 at (0, 0) lands at (560, 220).
    const QRectF visible = screen.toPoints(screen.visibleFrame);
    return QPointF(visible.center().x() - windowSize.width() * 0.5,
                   visible.center().y() - windowSize.height() * 0.5);
}

bool centerWindow(QWidget& window, const ScreenRect& screen) {
    // frameGeometry includes the title bar and borders, so the whole window is centred.
    const auto origin = centeredOrigin(window.frameGeometry().size(), screen);
    if (!origin) return false;
    window.move(origin->toPoint());
    return true;
}

} // namespace vl::ScreenManager
