/*
 * Checks maximizing and the guard placed on slid windows while it happens. A first maximize saves
 * the window's frame and fills the visible frame of its screen, and a second one restores the
 * saved frame and drops the entry; full-screen mode, the choice of screen and the tolerance for
 * windows that already fill it are variations on this. For a slid window the manager also takes
 * the window's lock, sets its operating flag and watches the frame until it changes, the time
 * limit passes or the window is pruned. Those tests run on one thread and advance the manual clock
 * to let the watch proceed.
 */
#include "Input/Windows/HiddenWindow.h"
#include "SimDesktopFixture.h"

using namespace vl;

namespace {

class SwiftMaximizeTest : public SwiftManagerFixture {
protected:
    void SetUp() override {
        SwiftManagerFixture::SetUp();
        addApp(100, "org.example.Editor", "Editor");
    }
    QRectF frameOf(WindowNumber id) { return desktop->find(id)->frame; }
    // A new record is read for each call, so the manager gets the window's current bounds and not
    // those from before an earlier maximize.
    void maximize(WindowNumber id, SwiftMaximizeMode mode = SwiftMaximizeMode::max) {
        manager->maximizeWindow(record(id), mode);
        drain();
    }
};

// Variadic, so that both four numbers and a single QRectF can be given. On failure the first
// argument is evaluated again for each number in the message, so it must have no side effects.
#define EXPECT_RECT(actual, ...)                                                                             \
    EXPECT_TRUE(sameRect(actual, QRectF(__VA_ARGS__)))                                                       \
        << "got " << (actual).x() << "," << (actual).y() << " " << (actual).width() << "x"                   \
        << (actual).height()

} // namespace

TEST_F(SwiftMaximizeTest, MaximizeTogglesBetweenTheVisibleFrameAndTheSavedFrame) {
    addMainScreen();
    const auto a = addWindow(100, "A", {100, 100, 600, 400});
    maximize(a);
    EXPECT_RECT(frameOf(a), 0, 25, 1440, 875);
    ASSERT_EQ(manager->maxList().size(), 1u);
    // The entry holds the frame from before the maximize, which is what the second call needs.
    EXPECT_RECT(manager->maxList()[0].bounds, 100, 100, 600, 400);
    EXPECT_EQ(desktop->activeWindow(), a);

    maximize(a);
    EXPECT_RECT(frameOf(a), 100, 100, 600, 400);
    EXPECT_TRUE(manager->maxList().empty());
}

TEST_F(SwiftMaximizeTest, MovedByHandAfterMaximizingStillGoesBackToTheSavedFrame) {
    addMainScreen();
    const auto a = addWindow(100, "A", {100, 100, 600, 400});
    maximize(a);
    // This frame no longer fills the screen, so a decision based on the current frame alone would
    // maximize again. The saved entry decides instead.
    desktop->setFrame(a, {300, 200, 700, 500});
    maximize(a);
    EXPECT_RECT(frameOf(a), 100, 100, 600, 400);
}

TEST_F(SwiftMaximizeTest, TwentyPointRule) {
    addMainScreen();
    struct Case {
        QRectF frame;
        bool alreadyMaximized;
    };
    // Measured against the visible frame (0, 25, 1440, 875). The second case lies 20 points up and
    // to the left and is 20 larger each way. The third is off by 20.5 in x alone and the fourth by
    // 875 - 854 = 21 in height alone, so a single dimension beyond the limit is enough to count as
    // not filled.
    const Case cases[] = {
        {{20, 45, 1420, 855}, true}, // 20 points off in every dimension counts as filled
        {{-20, 5, 1460, 895}, true},
        {{20.5, 25, 1440, 875}, false},
        {{0, 25, 1440, 854}, false},
    };
    for (const auto& c : cases) {
        const auto id = addWindow(100, "w", c.frame);
        desktop->clearActionLog();
        maximize(id);
        // The second call tells the cases apart: a window that already fills the screen logs no
        // frame change in either call, while the others log two, one out and one back.
        maximize(id);
        if (c.alreadyMaximized) {
            EXPECT_TRUE(actions("frame").isEmpty()) << c.frame.x();
            EXPECT_TRUE(manager->maxList().empty());
        } else {
            EXPECT_EQ(actions("frame").size(), 2) << c.frame.x();
            EXPECT_RECT(frameOf(id), c.frame);
        }
        // The application is the same in each case, so the window is removed to let the next case
        // start without it.
        desktop->removeWindow(id);
    }
}

TEST_F(SwiftMaximizeTest, FullScreenModeTogglesAndMaximizeLeavesFullScreen) {
    addMainScreen();
    const auto a = addWindow(100, "A", {100, 100, 600, 400});
    maximize(a, SwiftMaximizeMode::full);
    EXPECT_TRUE(desktop->find(a)->fullScreen);
    maximize(a, SwiftMaximizeMode::full);
    EXPECT_FALSE(desktop->find(a)->fullScreen);

    maximize(a, SwiftMaximizeMode::full);
    // On a full-screen window this call only leaves full screen. It saves no entry, so the next
    // maximize would start afresh.
    maximize(a, SwiftMaximizeMode::max);
    EXPECT_FALSE(desktop->find(a)->fullScreen);
    EXPECT_TRUE(manager->maxList().empty());
    EXPECT_RECT(frameOf(a), 100, 100, 600, 400);
}

TEST_F(SwiftMaximizeTest, OffsetSecondScreenGetsItsOwnVisibleFrame) {
    // The second screen sits to the right and 300 points higher; its panel is 30 points tall.
    addMainScreen();
    desktop->addScreen({1440, -300, 1280, 1024}, {1440, -270, 1280, 994});
    // The centre is (1850, 0), inside the second screen, which covers x from 1440 to 2720 and y
    // from -300 to 724.
    const auto right = addWindow(100, "R", {1600, -200, 500, 400});
    maximize(right);
    EXPECT_RECT(frameOf(right), 1440, -270, 1280, 994);
    maximize(right);
    EXPECT_RECT(frameOf(right), 1600, -200, 500, 400);

    // Centre below the second screen, on no screen: the nearest centre wins.
    const auto lost = addWindow(100, "L", {2200, 900, 400, 300});
    // The window's centre is (2400, 1050). It is about 897 points from the second screen's centre
    // (2080, 212) and about 1784 from the first one's (720, 450), so the second is chosen.
    maximize(lost);
    EXPECT_RECT(frameOf(lost), 1440, -270, 1280, 994);
}

// Two screens showing the same area (a projector beside the laptop's panel): a window in both
// is maximized on the main screen, wherever that one is in the list.
TEST_F(SwiftMaximizeTest, WhereScreensOverlapTheMainScreenWins) {
    desktop->addScreen({0, 0, 1280, 800}, {0, 0, 1280, 770});
    desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
    // The centre (300, 250) lies on both screens, so position alone cannot decide between them.
    const auto w = addWindow(100, "W", {100, 100, 400, 300});
    for (const std::size_t main : {0u, 1u}) {
        SCOPED_TRACE(main);
        desktop->setPrimaryScreen(main);
        maximize(w);
        EXPECT_RECT(frameOf(w), desktop->screens()[main].visibleFrame);
        // Restores the window, so the next pass begins with the same frame and no saved entry.
        maximize(w);
        EXPECT_RECT(frameOf(w), 100, 100, 400, 300);
    }
}

TEST_F(SwiftMaximizeTest, EqualDistancesPickTheFirstScreen) {
    desktop->addScreen({0, 0, 1000, 800}, {0, 0, 1000, 800});
    desktop->addScreen({2000, 0, 1000, 800}, {2000, 0, 1000, 800});
    const auto w = addWindow(100, "W", {1400, 300, 200, 200}); // centre (1500, 400), halfway
    // The screen centres are (500, 400) and (2500, 400), each exactly 1000 points away, so only
    // the order in the list can settle it.
    maximize(w);
    EXPECT_RECT(frameOf(w), 0, 0, 1000, 800);
}

TEST_F(SwiftMaximizeTest, ClampingWindowManagerStillKeepsTheSavedFrame) {
    addMainScreen();
    // The window manager may now alter a requested move, so the test checks only the frame after
    // the second call and not the one in between.
    desktop->clampMovesToScreen = true;
    const auto a = addWindow(100, "A", {100, 100, 600, 400});
    maximize(a);
    maximize(a);
    EXPECT_RECT(frameOf(a), 100, 100, 600, 400);
}

TEST_F(SwiftMaximizeTest, RemovingEntriesCoversEveryInstanceOfTheApplication) {
    addMainScreen();
    // This is a second process with the same application id, so entries have to be matched by that
    // id and not by pid for both to be removed.
    addApp(101, "org.example.Editor", "Editor");
    addApp(300, "org.example.Viewer", "Viewer");
    const auto a = addWindow(100, "A", {100, 100, 600, 400});
    const auto b = addWindow(101, "B", {100, 100, 600, 400});
    const auto c = addWindow(300, "C", {100, 100, 600, 400});
    maximize(a);
    maximize(b);
    maximize(c);
    ASSERT_EQ(manager->maxList().size(), 3u);
    manager->removeMaximizedEntries(a);
    ASSERT_EQ(manager->maxList().size(), 1u);
    EXPECT_EQ(manager->maxList()[0].wid, c);
    maximize(a); // maximizes anew instead of restoring
    EXPECT_RECT(frameOf(a), 0, 25, 1440, 875);
}

TEST_F(SwiftMaximizeTest, SlidWindowIsGuardedUntilItsFrameChanges) {
    addMainScreen();
    const auto a = addWindow(100, "A", {100, 100, 600, 400});
    auto slid = std::make_shared<HiddenWindow>();
    slid->windowData = record(a);
    // The lambda holds a shared pointer, so the manager and the test work on the same lock and
    // flag.
    manager->setSlidWindowSource([slid] { return std::vector{slid}; });

    // First the maximize finds the window already filling the screen: no frame change.
    desktop->setFrame(a, {0, 25, 1440, 875});
    // The stored record was read before the frame changed, and it is this record that is passed
    // on, so its bounds are updated by hand.
    slid->windowData.bounds = {0, 25, 1440, 875};
    manager->maximizeWindow(slid->windowData, SwiftMaximizeMode::max);
    const SwiftMaxData key{100, a};
    EXPECT_TRUE(manager->isWatchingFrame(key));
    EXPECT_TRUE(slid->isOperating);
    EXPECT_FALSE(slid->lock.try_acquire());

    // A second action on the same window must not block on the lock its own watch holds.
    manager->maximizeWindow(slid->windowData, SwiftMaximizeMode::full);
    EXPECT_TRUE(desktop->find(a)->fullScreen);
    // Going full screen has changed the frame, and the watch notices it within this 0.02 seconds
    // and ends.
    clock->advance(0.02);
    EXPECT_FALSE(manager->isWatchingFrame(key));
    EXPECT_FALSE(slid->isOperating);
    EXPECT_TRUE(slid->lock.try_acquire()); // given back exactly once
    EXPECT_FALSE(slid->lock.try_acquire());
    slid->lock.release();
}

TEST_F(SwiftMaximizeTest, SlidWindowWatchEndsAfterItsTimeLimit) {
    addMainScreen();
    const auto a = addWindow(100, "A", {0, 25, 1440, 875});
    auto slid = std::make_shared<HiddenWindow>();
    slid->windowData = record(a);
    manager->setSlidWindowSource([slid] { return std::vector{slid}; });
    manager->maximizeWindow(slid->windowData, SwiftMaximizeMode::max); // nothing to change
    // Nothing changes the frame here, so only the limit can end the watch. The first step stops
    // 0.05 seconds short of it and the next one goes 0.05 seconds beyond.
    clock->advance(SwiftManager::frameWatchLimit - 0.05);
    EXPECT_TRUE(slid->isOperating);
    clock->advance(0.1);
    EXPECT_FALSE(slid->isOperating);
    EXPECT_FALSE(manager->isWatchingFrame({100, a}));
    EXPECT_TRUE(slid->lock.try_acquire());
}

TEST_F(SwiftMaximizeTest, LockHeldBySlideDoesNotBlockAndIsTakenWhenFree) {
    addMainScreen();
    const auto a = addWindow(100, "A", {0, 25, 1440, 875});
    auto slid = std::make_shared<HiddenWindow>();
    slid->windowData = record(a);
    manager->setSlidWindowSource([slid] { return std::vector{slid}; });
    ASSERT_TRUE(slid->lock.try_acquire()); // the Slide feature is mid-operation
    slid->isOperating = true;
    // Returning at all is part of the check: the lock is held by this same thread, so a call that
    // blocked on it would never come back.
    manager->maximizeWindow(slid->windowData, SwiftMaximizeMode::max);
    // The flag is cleared while the lock is still held, so it cannot overwrite what the next
    // holder sets.
    slid->isOperating = false;
    slid->lock.release(); // Slide finishes
    clock->advance(0.01);
    EXPECT_TRUE(slid->isOperating); // the watch took over
    EXPECT_FALSE(slid->lock.try_acquire());

    desktop->removeWindow(a); // the prune ends the watch and gives the lock back
    manager->pruneMinimizedList();
    EXPECT_FALSE(slid->isOperating);
    EXPECT_TRUE(slid->lock.try_acquire());
}
