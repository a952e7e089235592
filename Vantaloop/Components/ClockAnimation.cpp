/*
 * Turns elapsed clock time into eased progress and passes it to a step function on a repeating
 * timer. Progress comes from the start time and not from counting ticks, so late ticks skip ahead
 * instead of stretching the animation.
 */
#include "Components/ClockAnimation.h"

#include <algorithm>

namespace vl {

void ClockAnimation::start(double seconds, QEasingCurve curve, Step step, Completion completion) {
    // An earlier run ends here without its completion being called.
    stop();
    step_ = std::move(step);
    completion_ = std::move(completion);
    curve_ = std::move(curve);
    if (seconds <= 0) {
        if (step_) step_(1.0);
        if (auto done = std::exchange(completion_, nullptr)) done();
        return;
    }
    duration_ = seconds;
    startedAt_ = Clock::shared().monotonic();
    if (step_) step_(0.0);
    ticker_ = Clock::shared().repeating(frameInterval, [this] { tick(); });
}

void ClockAnimation::stop() {
    ticker_.reset();
    completion_ = nullptr;
}

void ClockAnimation::tick() {
    const double elapsed = Clock::shared().monotonic() - startedAt_;
    // A small tolerance keeps frame-interval rounding from adding one extra frame.
    const double linear = std::clamp(elapsed / duration_ + 1e-9, 0.0, 1.0);
    if (step_) step_(curve_.valueForProgress(linear));
    if (linear < 1.0) return;
    ticker_.reset();
    // Moved out and cleared before the call, so the completion can start this animation again
    // without its new completion being lost.
    if (auto done = std::exchange(completion_, nullptr)) done();
}

} // namespace vl
