/*
 * One process-wide state, guarded by one mutex, ties together the holder, a watcher thread and the
 * calls that end the process. start() launches the watcher, which sleeps on a condition variable
 * until the bound passes or the holder's destructor sets `done`. Whichever path ends the process
 * keeps the mutex while it does so, so two ends never interleave and the destructor cannot finish
 * in the middle of one.
 */
#include "Base/ExitDeadline.h"

#include "Base/Debug.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <unistd.h>

namespace vl {

namespace {

struct DeadlineState {
    std::mutex mutex;
    std::condition_variable cancelled;
    bool held = false;
    bool done = false; // the holder went: a running deadline stops
    std::function<void()> beforeEnding;
    std::function<void()> ending;
    std::thread watcher;
};

DeadlineState& deadlineState() {
    static DeadlineState state;
    return state;
}

} // namespace

ExitDeadline::ExitDeadline(std::function<void()> beforeEnding) {
    DeadlineState& state = deadlineState();
    std::lock_guard lock(state.mutex);
    state.held = true;
    state.done = false;
    state.beforeEnding = std::move(beforeEnding);
}

ExitDeadline::~ExitDeadline() {
    DeadlineState& state = deadlineState();
    // Taken out under the lock but joined after it: the watcher needs the mutex to wake from its
    // wait, so joining with it held would deadlock.
    std::thread watcher;
    {
        // Waits while a passed deadline still writes, logs and ends the process.
        std::lock_guard lock(state.mutex);
        state.held = false;
        state.done = true;
        state.beforeEnding = nullptr;
        watcher = std::move(state.watcher);
    }
    state.cancelled.notify_all();
    if (watcher.joinable()) watcher.join();
}

void ExitDeadline::start(std::chrono::milliseconds bound, const QString& message) {
    DeadlineState& state = deadlineState();
    std::lock_guard lock(state.mutex);
    // A watcher that has finished still counts as joinable until the destructor joins it, so each
    // holder gets at most one deadline.
    if (!state.held || state.watcher.joinable()) return;
    state.watcher = std::thread([&state, bound, message] {
        std::unique_lock waiting(state.mutex);
        if (state.cancelled.wait_for(waiting, bound, [&state] { return state.done; })) return;
        // Runs with the mutex held, which is not recursive: the callback must not call back into
        // this class.
        if (state.beforeEnding) state.beforeEnding();
        Debug::log(message);
        if (state.ending) {
            state.ending();
            return;
        }
        ::_exit(0);
    });
}

void ExitDeadline::endNow(int code, const QString& message) {
    DeadlineState& state = deadlineState();
    // Held to the end: a deadline passing meanwhile, or a second caller, waits here for good.
    state.mutex.lock();
    if (state.beforeEnding) state.beforeEnding();
    Debug::log(message);
    ::_exit(code);
}

void ExitDeadline::endWithoutTeardown(int code, const std::function<void()>& finish) {
    DeadlineState& state = deadlineState();
    state.mutex.lock(); // held to the end, as in endNow()
    if (finish) finish();
    // _exit() does not flush stdio buffers as exit() does, so they go out here.
    std::fflush(nullptr);
    ::_exit(code);
}

void ExitDeadline::setEnding(std::function<void()> ending) {
    DeadlineState& state = deadlineState();
    std::lock_guard lock(state.mutex);
    state.ending = std::move(ending);
}

} // namespace vl
