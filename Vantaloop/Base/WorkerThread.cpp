/*
 * Runs posted closures one at a time on a thread started by the first post(). The queue and both
 * flags sit in a State under one mutex, co-owned by the thread. Once stop() sets stopped, nothing
 * clears it.
 */
#include "Base/WorkerThread.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace vl {

struct WorkerThread::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::deque<std::function<void()>> tasks;
    bool stopped = false;
    bool running = false;

    void run() {
        for (;;) {
            // Declared inside the loop so the task and its captures are destroyed before the next
            // wait, with the mutex free.
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return stopped || !tasks.empty(); });
                if (stopped) break;
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            task();
        }
        std::lock_guard lock(mutex);
        running = false;
        ended.notify_all();
    }
};

WorkerThread::WorkerThread() : state_(std::make_shared<State>()) {}

WorkerThread::~WorkerThread() {
    stop(std::chrono::milliseconds(0));
}

bool WorkerThread::post(std::function<void()> task) {
    std::lock_guard lock(state_->mutex);
    if (state_->stopped) return false;
    if (!thread_.joinable()) {
        // Set here under the lock, not by the thread: a stop() coming before run() begins would
        // otherwise see no worker and join regardless of grace.
        state_->running = true;
        thread_ = std::thread([state = state_] { state->run(); });
    }
    state_->tasks.push_back(std::move(task));
    state_->wake.notify_one();
    return true;
}

bool WorkerThread::stop(std::chrono::milliseconds grace) {
    std::unique_lock lock(state_->mutex);
    state_->stopped = true;
    // Dropped outside the lock: a task's captures may do anything when they go.
    std::deque<std::function<void()>> dropped;
    dropped.swap(state_->tasks);
    state_->wake.notify_one();
    // The wait releases the mutex, which run() needs to clear running; if no thread was ever
    // started, this is true at once.
    const bool ended = state_->ended.wait_for(lock, grace, [this] { return !state_->running; });
    lock.unlock();
    dropped.clear();
    if (thread_.joinable()) {
        if (ended)
            thread_.join();
        else
            thread_.detach();
    }
    return ended;
}

} // namespace vl
