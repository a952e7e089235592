/*
 * Supplies time and cancellable timers, either from Qt or from a clock moved by hand. Both kinds
 * return a TimerHandle whose cancel function keeps no owner alive: it holds a QPointer for Qt
 * timers and a weak_ptr for manual ones. A handle may therefore outlive its timer or clock. Manual
 * timers are due on the monotonic scale, so they fire inside advance() alone and ignore changes of
 * wall time.
 */
#include "Base/Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <map>
#include <mutex>

namespace vl {

namespace {
std::mutex sharedMutex;
std::shared_ptr<Clock>& sharedSlot() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}

TimerHandle startQtTimer(double seconds, std::function<void()> callback, bool repeat) {
    auto* timer = new QTimer();
    if (auto* app = QCoreApplication::instance()) timer->moveToThread(app->thread());
    timer->setSingleShot(!repeat);
    timer->setTimerType(Qt::PreciseTimer);
    // Rounds to the nearest millisecond and clamps below zero: 0.0166 s becomes 17 ms, -1 s
    // becomes 0.
    timer->setInterval(std::max(0, int(seconds * 1000.0 + 0.5)));
    QObject::connect(timer, &QTimer::timeout, timer, [timer, repeat, cb = std::move(callback)] {
        cb();
        if (!repeat) timer->deleteLater();
    });
    QPointer<QTimer> guard(timer);
    // A QTimer must be started from its own thread, so the start is posted there.
    QMetaObject::invokeMethod(
        timer, [timer] { timer->start(); }, Qt::QueuedConnection);
    return TimerHandle([guard] {
        // Null once a single shot has fired and deleted itself, so a late cancel does nothing.
        if (!guard) return;
        QMetaObject::invokeMethod(
            guard,
            [t = guard.data()] {
                // The queued start may still come: without its connection the timer calls nothing.
                QObject::disconnect(t, &QTimer::timeout, nullptr, nullptr);
                t->stop();
                t->deleteLater();
            },
            Qt::AutoConnection);
    });
}
} // namespace

Clock& Clock::shared() {
    // The lock covers the slot alone; the reference must not be used once setShared() has replaced
    // the clock.
    std::lock_guard lock(sharedMutex);
    return *sharedSlot();
}

void Clock::setShared(std::shared_ptr<Clock> clock) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

double SystemClock::now() const {
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

double SystemClock::monotonic() const {
    static QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return double(origin.nsecsElapsed()) / 1e9;
}

TimerHandle SystemClock::singleShot(double seconds, std::function<void()> callback) {
    return startQtTimer(seconds, std::move(callback), false);
}

TimerHandle SystemClock::repeating(double seconds, std::function<void()> callback) {
    return startQtTimer(seconds, std::move(callback), true);
}

struct ManualClock::State {
    struct Timer {
        double due;
        double interval; // 0 for single shot
        std::function<void()> callback;
    };
    double wall = 0;
    double mono = 0;
    quint64 nextId = 1;
    std::map<quint64, Timer> timers;
};

ManualClock::ManualClock(double start) : state_(std::make_shared<State>()) {
    state_->wall = start;
}
ManualClock::~ManualClock() = default;

double ManualClock::now() const {
    return state_->wall;
}
double ManualClock::monotonic() const {
    return state_->mono;
}

TimerHandle ManualClock::singleShot(double seconds, std::function<void()> callback) {
    const quint64 id = state_->nextId++;
    state_->timers[id] = {state_->mono + std::max(0.0, seconds), 0.0, std::move(callback)};
    std::weak_ptr<State> weak = state_;
    return TimerHandle([weak, id] {
        if (auto s = weak.lock()) s->timers.erase(id);
    });
}

TimerHandle ManualClock::repeating(double seconds, std::function<void()> callback) {
    const quint64 id = state_->nextId++;
    // The floor keeps a repeating timer from carrying 0, which marks a single shot.
    const double interval = std::max(1e-6, seconds);
    state_->timers[id] = {state_->mono + interval, interval, std::move(callback)};
    std::weak_ptr<State> weak = state_;
    return TimerHandle([weak, id] {
        if (auto s = weak.lock()) s->timers.erase(id);
    });
}

void ManualClock::advance(double seconds) {
    const double target = state_->mono + std::max(0.0, seconds);
    const double wallStart = state_->wall - state_->mono;
    // Searched afresh each round, since a callback may add or cancel timers; a new one due by
    // target still fires in this call. A 5 s timer started at 0 fires at 5 and 10 during
    // advance(12), then waits for 15.
    for (;;) {
        // Earliest due timer; ties fire in the order they were scheduled.
        auto next = state_->timers.end();
        for (auto it = state_->timers.begin(); it != state_->timers.end(); ++it)
            if (it->second.due <= target &&
                (next == state_->timers.end() || it->second.due < next->second.due))
                next = it;
        if (next == state_->timers.end()) break;
        // The clock stands at the due time while the callback runs, so a timer it starts counts
        // from there.
        state_->mono = next->second.due;
        state_->wall = wallStart + state_->mono;
        // Copied, and the entry updated or erased before the call, so the callback may cancel its
        // own timer.
        auto callback = next->second.callback;
        if (next->second.interval > 0)
            next->second.due += next->second.interval;
        else
            state_->timers.erase(next);
        callback();
    }
    state_->mono = target;
    state_->wall = wallStart + target;
}

void ManualClock::setNow(double secondsSince1970) {
    state_->wall = secondsSince1970;
}

int ManualClock::pendingTimers() const {
    return int(state_->timers.size());
}

} // namespace vl
