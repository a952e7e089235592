/*
 * Checks where the settings window is placed next to the launcher, from plain rectangles without
 * any window.
 */
#include "Launcher/Appearance/SettingPlacement.h"

#include <gtest/gtest.h>

using namespace vl;

TEST(SettingPlacement, BesideTheLauncherOnTheSideWithRoomAndOnScreen) {
    const QRect screen(0, 30, 1920, 1050);
    struct Case {
        const char* what;
        QRect launcher;
        QSize settings;
        QPoint expected;
    };
    // First case: the launcher ends at 560 + 800 = 1360, and a gap of 16 gives 1376. QRect's
    // integer centre is at 539, and half of 600 above it is 239. On the left side, 1100 - 16 - 500
    // = 584.
    const Case cases[] = {
        {"right of a centred launcher", {560, 340, 800, 400}, {500, 600}, {1376, 239}},
        {"left when the right is short", {1100, 340, 700, 400}, {500, 600}, {584, 239}},
        {"kept inside vertically", {560, 40, 800, 100}, {500, 600}, {1376, 30}},
        {"no room: the wider side, clamped", {200, 100, 1500, 800}, {500, 600}, {1420, 199}},
        {"on a second screen left of the first", {-1400, 300, 600, 300}, {500, 600}, {-784, 149}},
    };
    for (const Case& c : cases) {
        // A negative left edge marks the case on the second screen, which has its own area.
        const QRect area = c.launcher.left() < 0 ? QRect(-1920, 0, 1920, 1080) : screen;
        EXPECT_EQ(settingplacement::besideLauncher(c.launcher, c.settings, area), c.expected) << c.what;
        const QRect placed(settingplacement::besideLauncher(c.launcher, c.settings, area), c.settings);
        EXPECT_TRUE(area.contains(placed)) << c.what;
    }
}
