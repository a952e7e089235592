#pragma once

#include <QString>

#include <functional>

namespace vl {

// Runs a task at most once per interval, counted across restarts through the settings store.
struct DailyTaskManager {
    // "Task_" + name + "_LastExecution"; holds the time of the last run in seconds since 1970.
    static QString recordKey(const QString& name);

    // Runs the task when it never ran, when the record is not a time, when the record lies
    // in the future (the clock was set back), or when the interval has passed since it.
    // The time taken before the task ran is recorded after it.
    static void run(const QString& name, double intervalSeconds, const std::function<void()>& task);
};

} // namespace vl
