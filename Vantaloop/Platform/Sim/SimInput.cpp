/*
 * Feeds made-up keyboard and mouse events to the program's sink and records what the application
 * would have received. inject() stamps the time, settles a held right press and then calls
 * deliver(), which asks the sink; post() goes to deliver() directly, so the program's own events
 * never settle a held press. Claims are counted apart from the running state and survive stop().
 * The sink runs inside these calls and may call back into this object.
 */
#include "Platform/Sim/SimInput.h"

#include "Base/Clock.h"

#include <cmath>

namespace vl::sim {

bool SimInput::start(EventMask mask, Sink sink) {
    // After disableTap() the source still counts as running, so stop() has to come before a new
    // start.
    if (startFails_ || running_) return false;
    sink_ = std::move(sink);
    mask_ = mask;
    running_ = true;
    enabled_ = true;
    ++startCount_;
    return true;
}

void SimInput::stop() {
    if (!running_) return;
    running_ = false;
    sink_ = nullptr;
    ++stopCount_;
}

bool SimInput::changeMask(EventMask mask) {
    // A tap the desktop disabled cannot be changed, only started afresh.
    if (!running_ || !enabled_) return false;
    mask_ = mask;
    return true;
}

bool SimInput::claimKey(KeyCombination combination) {
    // Counted even when the result is false, so each claim needs its releaseKey(); the claim takes
    // effect once the other holder lets go.
    ++keyClaims_[combination];
    return isKeyAvailable(combination);
}

void SimInput::releaseKey(KeyCombination combination) {
    auto it = keyClaims_.find(combination);
    // The entry must go at zero, because mayBeSwallowed() looks at which combinations are present
    // and not at their counts.
    if (it != keyClaims_.end() && --it->second <= 0) keyClaims_.erase(it);
}

bool SimInput::isKeyAvailable(KeyCombination combination) const {
    return !heldElsewhere_.count(combination);
}

bool SimInput::claimRightButton() {
    ++rightButtonClaims_;
    return !rightButtonHeldElsewhere_;
}

void SimInput::releaseRightButton() {
    if (rightButtonClaims_ > 0) --rightButtonClaims_;
    if (rightButtonClaims_ > 0 || !heldRight_) return;
    // Nobody holds the button any more, as when the desktop's grab ends: a press still held back
    // goes to the application now.
    if (!heldRight_->passedOn) reachedApplication_.push_back(heldRight_->press);
    heldRight_.reset();
}

void SimInput::post(const InputEvent& event) {
    InputEvent synthetic = event;
    synthetic.synthetic = true;
    synthetic.timestamp = Clock::shared().now();
    posted_.push_back(synthetic);
    deliver(synthetic);
}

void SimInput::deliverPending() {
    while (!pending_.empty()) {
        InputEvent event = std::move(pending_.front());
        // Removed before delivery, so a sink that calls deliverPending() itself does not get the
        // same event twice.
        pending_.pop_front();
        inject(std::move(event));
    }
}

bool SimInput::inject(InputEvent event) {
    event.timestamp = Clock::shared().now();
    // Has to precede deliver(), as it sets rightPressPassedOn, which both the sink and deliver()
    // read.
    settleHeldRight(event);
    const bool swallowed = deliver(event);
    if (event.type == EventType::RightMouseDown && swallowed && isRightButtonAvailable())
        heldRight_ = HeldRightPress{event, event.location, 0, std::nullopt};
    return swallowed;
}

// Decides the fate of a held press. With a press at (10, 10), a quick drag to (13, 12) makes 3 + 2
// = 5, still undecided; a release there passes the press on, while a further drag to (14, 12)
// makes 6 and keeps it. Time is tested first, so a first drag after 0.25 seconds passes the press
// on however far it went.
void SimInput::settleHeldRight(InputEvent& event) {
    if (!heldRight_) return;
    HeldRightPress& held = *heldRight_;
    const bool release = event.type == EventType::RightMouseUp;
    if (event.type != EventType::RightMouseDragged && !release) return;
    // Tests for an empty optional, meaning undecided; a stored false is a decision to keep the
    // press, and neither outcome is revisited.
    if (!held.passedOn) {
        const QPointF step = event.location - held.last;
        held.travelled += std::abs(step.x()) + std::abs(step.y());
        held.last = event.location;
        // The hold limit ran out before this event arrived: the press went on already.
        if (event.timestamp - held.press.timestamp >= kRightHoldLimit)
            held.passedOn = true;
        else if (held.travelled >= kRightStrokeTravel)
            held.passedOn = false;
        else if (release)
            held.passedOn = true;
        if (held.passedOn == true) reachedApplication_.push_back(held.press);
    }
    event.rightPressPassedOn = held.passedOn.value_or(false);
    if (release) heldRight_.reset();
}

bool SimInput::deliver(InputEvent event) {
    bool swallowed = false;
    if (running_ && enabled_ && (mask_ & eventMaskBit(event.type))) {
        // Copy the sink: a listener may stop the source during the call.
        const Sink sink = sink_;
        // The sink sees the event even when no claim covers it; with claims enforced, only its
        // answer is overruled.
        swallowed = sink(event) && (!enforceClaims_ || mayBeSwallowed(event));
    }
    // A release after a passed-on press reaches the application whatever the program says.
    if (!swallowed || (event.type == EventType::RightMouseUp && event.rightPressPassedOn))
        reachedApplication_.push_back(event);
    return swallowed;
}

bool SimInput::mayBeSwallowed(const InputEvent& event) const {
    switch (event.type) {
    case EventType::KeyDown:
    case EventType::KeyUp: {
        // A claim covers its combination with any further modifiers held, as on the real desktop.
        const std::uint64_t held = event.flags & EventFlags::ShortcutModifiers;
        // True when no claimed modifier is missing: claimed bits 01 with 11 held leave 0 and
        // match, while claimed 11 with 01 held leave 10 and do not.
        for (const auto& [claimed, count] : keyClaims_)
            if (claimed.keyCode == event.keyCode && (claimed.modifiers & ~held) == 0 &&
                isKeyAvailable(claimed))
                return true;
        return false;
    }
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::RightMouseDragged:
        return isRightButtonAvailable();
    // With claims enforced, left clicks, modifier changes and the like reach the application
    // whatever the sink answers.
    default:
        return false;
    }
}

bool SimInput::key(EventType type, std::uint16_t keyCode, std::uint64_t flags) {
    InputEvent event;
    event.type = type;
    event.keyCode = keyCode;
    event.flags = flags;
    return inject(event);
}

bool SimInput::keyDown(std::uint16_t keyCode, std::uint64_t flags) {
    return key(EventType::KeyDown, keyCode, flags);
}

bool SimInput::keyUp(std::uint16_t keyCode, std::uint64_t flags) {
    return key(EventType::KeyUp, keyCode, flags);
}

bool SimInput::flagsChanged(std::uint16_t modifierKeyCode, std::uint64_t flagsAfter) {
    // Set first, so a sink asking heldModifierFlags() during the call sees the state after the
    // change.
    setHeldModifierFlags(flagsAfter);
    return key(EventType::FlagsChanged, modifierKeyCode, flagsAfter);
}

bool SimInput::mouse(EventType type, QPointF location, int button) {
    InputEvent event;
    event.type = type;
    event.location = location;
    event.button = button;
    return inject(event);
}

void SimInput::setHeldElsewhere(KeyCombination combination, bool held) {
    if (held)
        heldElsewhere_.insert(combination);
    else
        heldElsewhere_.erase(combination);
}

void SimInput::disableTap(EventType reason) {
    if (!running_) return;
    enabled_ = false;
    InputEvent notice;
    notice.type = reason;
    notice.timestamp = Clock::shared().now();
    // Called directly because deliver() would drop the notice now that enabled_ is false. The copy
    // keeps the function alive if the sink calls stop(), which clears sink_.
    const Sink sink = sink_;
    if (sink) sink(notice);
}

int SimInput::keyClaimCount(KeyCombination combination) const {
    const auto it = keyClaims_.find(combination);
    return it == keyClaims_.end() ? 0 : it->second;
}

// Clears the two event records alone; claims, counters, pending events and a held right press
// stay.
void SimInput::clearRecords() {
    posted_.clear();
    reachedApplication_.clear();
}

} // namespace vl::sim
