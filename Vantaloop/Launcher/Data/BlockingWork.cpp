/*
 * Counts noted work on the main thread; relaxed order is enough because no other data depends on
 * the counter.
 */
#include "Launcher/Data/BlockingWork.h"

#include "Base/MainQueue.h"

#include <atomic>

namespace vl::blockingwork {

namespace {
std::atomic<int> onMainThread{0};
} // namespace

void note() {
    if (MainQueue::isMainThread()) onMainThread.fetch_add(1, std::memory_order_relaxed);
}

int countOnMainThread() {
    return onMainThread.load(std::memory_order_relaxed);
}

} // namespace vl::blockingwork
