// The loader window: never takes focus, lets clicks through, answers ownership tests, and a
// show right after a hide keeps it up.
#include "SpaceTestSupport.h"

#include "Base/Clock.h"
#include "Space/SpaceLoaderWin.h"

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

TEST(SpaceLoader, ShowsWithoutFocusAndHidesUnlessShownAgain) {
    auto& loader = SpaceLoaderWin::shared();
    loader.hide(true); // never shown: nothing happens
    EXPECT_EQ(loader.window(), nullptr);
    EXPECT_FALSE(SpaceLoaderWin::isOwnWindow(1234, SpaceLoaderWin::windowTitle()));

    loader.show(true);
    QWidget* window = loader.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(loader.isAnimating());
    EXPECT_EQ(window->size(), QSize(180, 180));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    const auto number = std::uint64_t(window->winId());
    EXPECT_TRUE(SpaceLoaderWin::isOwnWindow(number));
    EXPECT_FALSE(SpaceLoaderWin::isOwnWindow(number + 1));
    EXPECT_TRUE(SpaceLoaderWin::isOwnWindow(number + 1, SpaceLoaderWin::windowTitle()));
    EXPECT_TRUE(SpaceLoaderWin::windowTitle().endsWith("Loader"));

    // Hide, then show before the hide completes: the window stays, animating.
    loader.hide(true);
    EXPECT_FALSE(loader.isAnimating());
    loader.show(true);
    drainEvents();
    EXPECT_EQ(loader.window(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(loader.isAnimating());

    loader.hide(true);
    drainEvents();
    EXPECT_EQ(loader.window(), nullptr);
    EXPECT_FALSE(SpaceLoaderWin::isOwnWindow(number));
}

TEST(SpaceLoader, TheSpinnerTurnsOnlyWhileAnimating) {
    auto clock = std::make_shared<ManualClock>();
    Clock::setShared(clock);
    {
        SpaceLoaderView view;
        view.setAnimating(true);
        const int start = view.phase();
        clock->advance(0.25);
        EXPECT_NE(view.phase(), start);
        view.setAnimating(false);
        const int stopped = view.phase();
        clock->advance(1.0);
        EXPECT_EQ(view.phase(), stopped);
    }
    Clock::setShared(nullptr);
}
