#pragma once

#include "Base/Clock.h"

#include <QEasingCurve>

#include <functional>

namespace vl {

// A value animation driven by Clock::shared(), so tests move fades forward with a ManualClock.
// Destroying it stops the animation without calling the completion.
class ClockAnimation {
public:
    using Step = std::function<void(double progress)>; // eased progress 0...1
    using Completion = std::function<void()>;

    ClockAnimation() = default;
    ClockAnimation(const ClockAnimation&) = delete;
    ClockAnimation& operator=(const ClockAnimation&) = delete;

    // Restarts; a duration of 0 or less applies the end value and completes at once.
    void start(double seconds, QEasingCurve curve, Step step, Completion completion = {});
    void stop();
    bool isRunning() const { return ticker_.isActive(); }

    static constexpr double frameInterval = 1.0 / 60.0;

private:
    void tick();

    TimerHandle ticker_;
    double startedAt_ = 0;
    double duration_ = 0;
    QEasingCurve curve_;
    Step step_;
    Completion completion_;
};

// Linear interpolation helper for steps.
inline double lerp(double from, double to, double progress) {
    return from + (to - from) * progress;
}

} // namespace vl
