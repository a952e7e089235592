#include "Base/WorkerThread.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

using namespace vl;
using namespace std::chrono_literals;

namespace {

// Tasks run in order on one thread; stopping an idle or never started worker ends it at once.
TEST(WorkerThread, RunsTasksInOrderAndStopsAtOnceWhenIdle) {
    EXPECT_TRUE(WorkerThread().stop(0ms)) << "never started";
    WorkerThread worker;
    std::vector<int> order;
    std::atomic<int> done = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(worker.post([&, i] {
            order.push_back(i);
            ++done;
        }));
    ASSERT_TRUE(test::waitUntil([&] { return done == 3; }));
    EXPECT_TRUE(worker.stop(10s));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(worker.post([] {})) << "a stopped worker takes no task";
}

// A task stuck mid-work (as a huge picture being scaled) holds a stop for no longer than its
// grace: the stop drops the queued tasks and returns while the task still runs. The task may
// end after the worker object is gone; its thread then lets go of it and ends.
TEST(WorkerThread, AStopLeavesABusyTaskToFinishAlone) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> busy = false;
    std::atomic<bool> finished = false;
    std::atomic<bool> queuedRan = false;
    auto busyCapture = std::make_shared<int>(1);
    auto queuedCapture = std::make_shared<int>(2);
    const std::weak_ptr<int> busyHeld = busyCapture;
    const std::weak_ptr<int> queuedHeld = queuedCapture;
    {
        WorkerThread worker;
        ASSERT_TRUE(worker.post([&, released, capture = std::move(busyCapture)] {
            busy = true;
            released.wait();
            finished = true;
        }));
        ASSERT_TRUE(worker.post([&queuedRan, capture = std::move(queuedCapture)] { queuedRan = true; }));
        ASSERT_TRUE(test::waitUntil([&] { return busy.load(); }));

        EXPECT_FALSE(worker.stop(50ms)) << "the stuck task cannot have ended";
        EXPECT_FALSE(finished);
        EXPECT_TRUE(queuedHeld.expired()) << "the queued task was kept";
        EXPECT_FALSE(worker.post([] {}));
    } // the worker goes while its task still runs

    release.set_value();
    EXPECT_TRUE(test::waitUntil([&] { return finished && busyHeld.expired(); }))
        << "the finished task was never let go";
    EXPECT_FALSE(queuedRan);
}

} // namespace
