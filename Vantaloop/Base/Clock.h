#pragma once

#include <QDateTime>

#include <functional>
#include <memory>

namespace vl {

// A scheduled callback; cancelled when the handle is destroyed or reset.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    TimerHandle(const TimerHandle&) = delete;
    TimerHandle& operator=(const TimerHandle&) = delete;
    TimerHandle(TimerHandle&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    TimerHandle& operator=(TimerHandle&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    ~TimerHandle() { reset(); }

    void reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }
    bool isActive() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// Time and timers behind one seam, so tests move time by hand instead of sleeping.
// Callbacks always run on the main thread.
class Clock {
public:
    virtual ~Clock() = default;

    // Seconds since 1970-01-01 00:00 UTC.
    virtual double now() const = 0;
    // Seconds on a clock that never jumps; only differences mean anything.
    virtual double monotonic() const = 0;
    virtual TimerHandle singleShot(double seconds, std::function<void()> callback) = 0;
    virtual TimerHandle repeating(double seconds, std::function<void()> callback) = 0;

    QDateTime wallTime() const { return QDateTime::fromMSecsSinceEpoch(qint64(now() * 1000.0), Qt::UTC); }

    static Clock& shared();
    // Replaces the process-wide clock (tests); nullptr restores the system clock.
    static void setShared(std::shared_ptr<Clock> clock);
};

// The real clock, backed by Qt timers on the main thread.
class SystemClock final : public Clock {
public:
    double now() const override;
    double monotonic() const override;
    TimerHandle singleShot(double seconds, std::function<void()> callback) override;
    TimerHandle repeating(double seconds, std::function<void()> callback) override;
};

// A clock that only moves when told to; due timers fire in time order inside advance().
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1'700'000'000.0);
    ~ManualClock() override;

    double now() const override;
    double monotonic() const override;
    TimerHandle singleShot(double seconds, std::function<void()> callback) override;
    TimerHandle repeating(double seconds, std::function<void()> callback) override;

    void advance(double seconds);
    void setNow(double secondsSince1970);
    int pendingTimers() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace vl
