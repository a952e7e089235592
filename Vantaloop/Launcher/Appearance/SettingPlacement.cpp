/*
 * Computes a window position from three rectangles' measures alone, without touching a window or
 * screen.
 */
#include "Launcher/Appearance/SettingPlacement.h"

#include <algorithm>

namespace vl::settingplacement {

namespace {
constexpr int kGap = 16;
} // namespace

QPoint besideLauncher(const QRect& launcher, const QSize& settings, const QRect& available) {
    // QRect::right() is the last pixel inside, hence the + 1: with a launcher ending at 999 and a
    // screen at 1919, 1920 - 1016 leaves 904.
    const int roomRight = available.right() + 1 - (launcher.right() + 1 + kGap);
    const int roomLeft = launcher.left() - kGap - available.left();
    int x = 0;
    if (roomRight >= settings.width())
        x = launcher.right() + 1 + kGap;
    else if (roomLeft >= settings.width())
        x = launcher.left() - kGap - settings.width();
    else
        x = roomRight >= roomLeft ? available.right() + 1 - settings.width() : available.left();
    const int y = launcher.center().y() - settings.height() / 2;
    // A window wider than the screen would put the upper bound below the lower, which std::clamp
    // does not allow; it sticks to the left edge instead.
    const int maxX = std::max(available.left(), available.right() + 1 - settings.width());
    const int maxY = std::max(available.top(), available.bottom() + 1 - settings.height());
    return {std::clamp(x, available.left(), maxX), std::clamp(y, available.top(), maxY)};
}

} // namespace vl::settingplacement
