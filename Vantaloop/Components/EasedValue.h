#pragma once

#include "Base/Clock.h"

#include <functional>

namespace vl {

// A number that eases (ease-in-out) to each new target on the kit's clock, Clock::shared(), so
// tests step it with a ManualClock. A new target taken mid-way starts from the value reached,
// so an interrupted animation turns round without a jump. It ticks only while it moves.
class EasedValue {
public:
    using Changed = std::function<void()>;

    explicit EasedValue(double value = 0) : value_(value), from_(value), target_(value) {}
    EasedValue(const EasedValue&) = delete;
    EasedValue& operator=(const EasedValue&) = delete;

    // Called after every change of value().
    void onChange(Changed changed) { changed_ = std::move(changed); }

    // Where it is on the clock now (between two frames too).
    double value() const;
    double target() const { return target_; }
    bool isMoving() const { return ticker_.isActive(); }

    // Eases from the value it has now to `target` in `seconds`; `arrived` runs when it gets
    // there, and never when another target or a jump comes first. The same target again while
    // on the way changes nothing. 0 s or less jumps.
    void animateTo(double target, double seconds, std::function<void()> arrived = {});
    // Stops where it is told, at once.
    void jumpTo(double value);

    static constexpr double frameInterval = 1.0 / 60.0;

private:
    void tick();
    void set(double value);
    double linearProgress() const;

    double value_;
    double from_;
    double target_;
    double startedAt_ = 0;
    double duration_ = 0;
    TimerHandle ticker_;
    Changed changed_;
    std::function<void()> arrived_;
};

} // namespace vl
