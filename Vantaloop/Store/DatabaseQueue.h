#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

namespace vl {

// A serial queue on one worker thread: blocks run one at a time in the order queued.
class DatabaseQueue {
public:
    explicit DatabaseQueue(QString label);
    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;
    // Runs what is queued, then stops the worker.
    ~DatabaseQueue();

    const QString& label() const { return label_; }
    bool isCurrent() const { return std::this_thread::get_id() == worker_.get_id(); }

    void async(std::function<void()> block);

    // Waits for the block and returns its result. Called from a block already on this
    // queue it runs at once instead of waiting for itself.
    template <typename F> auto sync(F&& block) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (isCurrent()) return block();
        std::packaged_task<R()> task(std::forward<F>(block));
        std::future<R> result = task.get_future();
        async([&task] { task(); });
        return result.get();
    }

private:
    void run();

    QString label_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> blocks_;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace vl
