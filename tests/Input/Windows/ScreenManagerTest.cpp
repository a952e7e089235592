#include "Input/Windows/ScreenManager.h"
#include "SimDesktopFixture.h"

#include <QWidget>

using namespace vl;

using ScreenManagerTest = SimDesktopTest;

TEST_F(ScreenManagerTest, ScreenUnderThePointer) {
    EXPECT_FALSE(ScreenManager::screenUnderMouse());
    desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
    desktop->addScreen({1440, -300, 1280, 1024}, {1440, -270, 1280, 994});
    const struct {
        QPointF pointer;
        double expectedX;
    } cases[] = {
        {{100, 100}, 0},    {{1440, 100}, 1440}, // the shared edge belongs to the screen that starts there
        {{1439.5, 100}, 0}, {{2000, -250}, 1440}, {{5000, 5000}, 0}, // on no screen: the primary screen
    };
    for (const auto& c : cases) {
        desktop->setPointer(c.pointer);
        const auto screen = ScreenManager::screenUnderMouse();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->frame.x(), c.expectedX) << c.pointer.x();
    }
    // With the second screen as the main one, a pointer on no screen finds that one, not
    // the first of the list.
    desktop->setPrimaryScreen(1);
    desktop->setPointer({5000, 5000});
    EXPECT_EQ(ScreenManager::screenUnderMouse()->frame.x(), 1440);
    desktop->setPointer({100, 100});
    EXPECT_EQ(ScreenManager::screenUnderMouse()->frame.x(), 0);
}

TEST_F(ScreenManagerTest, CentringInTheVisibleFrame) {
    const ScreenRect screen{{0, 0, 1440, 900}, {0, 25, 1440, 795}, 1.0};
    const auto origin = ScreenManager::centeredOrigin({400, 300}, screen);
    ASSERT_TRUE(origin);
    EXPECT_EQ(*origin, QPointF(520, 272.5));
    EXPECT_FALSE(ScreenManager::centeredOrigin({0, 0}, screen));
    EXPECT_FALSE(ScreenManager::centeredOrigin({400, 300}, ScreenRect{}));

    // A screen at twice the pixels per point: our windows are placed in points.
    const ScreenRect doubled{{1440, 0, 2880, 1800}, {1440, 50, 2880, 1750}, 2.0};
    EXPECT_EQ(ScreenManager::centeredOrigin({400, 300}, doubled),
              QPointF(1440 + 720 - 200, 25 + 437.5 - 150));

    QWidget window;
    window.resize(400, 300);
    EXPECT_TRUE(
        ScreenManager::centerWindow(window, {{1440, -300, 1280, 1024}, {1440, -270, 1280, 994}, 1.0}));
    EXPECT_EQ(window.pos(), QPoint(1880, 77));
}
