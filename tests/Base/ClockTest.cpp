/*
 * Drives a manually advanced clock: timers are scheduled, time moves only through advance, and the
 * tests check which callbacks ran and what the clock read. The handle a timer call returns keeps
 * that timer alive, so each test holds it in a variable for as long as the callback may still
 * fire.
 */
#include "Base/Clock.h"

#include <gtest/gtest.h>

#include <vector>

using vl::ManualClock;

TEST(ManualClock, FiresDueTimersInTimeOrderAndMovesTime) {
    ManualClock clock(1000.0);
    std::vector<int> fired;
    auto late = clock.singleShot(2.0, [&] { fired.push_back(2); });
    auto early = clock.singleShot(1.0, [&] {
        fired.push_back(1);
        EXPECT_DOUBLE_EQ(clock.now(), 1001.0);
    });
    clock.advance(1.5);
    EXPECT_EQ(fired, std::vector<int>{1});
    clock.advance(1.0);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    EXPECT_DOUBLE_EQ(clock.now(), 1002.5);
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(ManualClock, RepeatingTimerFiresOncePerIntervalUntilHandleDies) {
    ManualClock clock;
    int count = 0;
    {
        auto handle = clock.repeating(5.0, [&] { ++count; });
        // Passes 5, 10 and 15, so a single advance runs the callback three times.
        clock.advance(16.0);
        EXPECT_EQ(count, 3);
    }
    clock.advance(100.0);
    EXPECT_EQ(count, 3);
}

TEST(ManualClock, CancelledAndMovedHandles) {
    ManualClock clock;
    int count = 0;
    auto a = clock.singleShot(1.0, [&] { ++count; });
    a.reset();
    auto b = clock.singleShot(1.0, [&] { ++count; });
    vl::TimerHandle moved = std::move(b);
    EXPECT_FALSE(b.isActive());
    clock.advance(2.0);
    EXPECT_EQ(count, 1);
}

TEST(ManualClock, TimerScheduledFromCallbackFiresInSameAdvanceWhenDue) {
    ManualClock clock;
    std::vector<double> at;
    vl::TimerHandle second;
    auto first = clock.singleShot(1.0, [&] {
        at.push_back(clock.monotonic());
        // Kept outside the callback, because a local handle would cancel the new timer on return.
        second = clock.singleShot(1.0, [&] { at.push_back(clock.monotonic()); });
    });
    clock.advance(3.0);
    EXPECT_EQ(at, (std::vector<double>{1.0, 2.0}));
}
