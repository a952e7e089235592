/*
 * Runs queued blocks on one worker thread, which sleeps until a block arrives or the queue is
 * being destroyed. Callers and the worker share the deque and the stop flag, so both are touched
 * only under the mutex.
 */
#include "Store/DatabaseQueue.h"

#include <pthread.h>

namespace vl {

DatabaseQueue::DatabaseQueue(QString label) : label_(std::move(label)) {
    worker_ = std::thread([this] { run(); });
    pthread_setname_np(worker_.native_handle(), label_.left(15).toUtf8().constData());
}

DatabaseQueue::~DatabaseQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    worker_.join();
}

void DatabaseQueue::async(std::function<void()> block) {
    {
        std::lock_guard lock(mutex_);
        blocks_.push_back(std::move(block));
    }
    wake_.notify_one();
}

void DatabaseQueue::run() {
    for (;;) {
        std::function<void()> block;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !blocks_.empty(); });
            if (blocks_.empty()) return; // stopping and drained
            block = std::move(blocks_.front());
            blocks_.pop_front();
        }
        // The lock is released by now, so a block may itself queue further blocks without a
        // deadlock.
        block();
    }
}

} // namespace vl
