// Turns the event loop until a condition holds, as the app would between a benchmark's steps.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include <functional>

namespace bench {

// `restMs`: a benchmark that watches another process rests between turns, so its own spinning
// does not take CPU from the program it measures.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs, int restMs = 0) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, restMs > 0 ? 10 : 20);
        if (restMs > 0) QThread::msleep(restMs);
    }
    return true;
}

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    return pumpUntil(condition, timeoutMs, 20);
}

} // namespace bench
