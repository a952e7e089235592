#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace vl {

// One thread that runs posted tasks in order, started with the first task. Stopping it never
// waits on a task for longer than it is told: a task still busy then (a large picture being
// scaled) finishes alone on its thread, which ends after it, and nothing waits for it. What
// the thread reads lives as long as the thread, so the object may go before it ends.
class WorkerThread {
public:
    WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;
    // Stops as stop() does, without waiting.
    ~WorkerThread();

    // Queues the task; false once stopped (the task is dropped and never runs).
    bool post(std::function<void()> task);
    // Drops the queued tasks and waits up to `grace` for the one running; true when the
    // thread ended within it. Any thread but the worker's own.
    bool stop(std::chrono::milliseconds grace);

private:
    struct State;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

} // namespace vl
