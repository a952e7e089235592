/*
 * Moves a number along an eased curve from from_ to target_, driven by a repeating timer on the
 * shared clock. value() works out the position from the clock at any moment, while tick() stores
 * it in value_ and reports it through changed_.
 */
#include "Components/EasedValue.h"

#include "Components/Motion.h"

#include <algorithm>

namespace vl {

double EasedValue::linearProgress() const {
    // The division is sound because this is read only while moving, and animateTo starts the
    // ticker only with a duration above zero.
    return std::clamp((Clock::shared().monotonic() - startedAt_) / duration_, 0.0, 1.0);
}

double EasedValue::value() const {
    if (!isMoving()) return value_;
    return motion::mix(from_, target_, motion::easeInOut(linearProgress()));
}

void EasedValue::animateTo(double target, double seconds, std::function<void()> arrived) {
    // The timing stays as it is, but a new callback replaces the waiting one, which then never
    // runs.
    if (target == target_ && isMoving()) {
        if (arrived) arrived_ = std::move(arrived);
        return;
    }
    // A change of course starts from where it is now.
    value_ = value();
    ticker_.reset();
    arrived_ = nullptr;
    target_ = target;
    if (seconds <= 0 || value_ == target) {
        set(target);
        if (arrived) arrived();
        return;
    }
    from_ = value_;
    duration_ = seconds;
    startedAt_ = Clock::shared().monotonic();
    arrived_ = std::move(arrived);
    ticker_ = Clock::shared().repeating(frameInterval, [this] { tick(); });
}

void EasedValue::jumpTo(double value) {
    value_ = this->value();
    ticker_.reset();
    arrived_ = nullptr;
    target_ = value;
    set(value);
}

void EasedValue::set(double value) {
    if (value == value_) return;
    value_ = value;
    if (changed_) changed_();
}

void EasedValue::tick() {
    const double linear = linearProgress();
    // A small tolerance keeps frame-interval rounding from adding one more frame.
    if (linear >= 1.0 - 1e-9) {
        // The ticker and the callback are cleared before anything is called, so changed_ or
        // `arrived` can start a new animation that is not undone here.
        ticker_.reset();
        auto arrived = std::exchange(arrived_, nullptr);
        set(target_);
        if (arrived) arrived();
        return;
    }
    set(motion::mix(from_, target_, motion::easeInOut(linear)));
}

} // namespace vl
