#include "Gestures/SwiftDoubleTapDetector.h"

namespace vl {

SwiftDoubleTapDetector::SwiftDoubleTapDetector(DetectionTime detection) : detection_(std::move(detection)) {}

std::optional<SwiftShortcut> SwiftDoubleTapDetector::handleKeyEvent(EventType type, std::uint16_t keyCode,
                                                                    std::uint64_t flags, double now) {
    if (type == EventType::FlagsChanged) return handleFlagsChanged(flags, now);
    if (type == EventType::KeyUp && keyCode == escapeKeyCode) return handleEscapeKeyUp(now);
    if (type != EventType::KeyDown) return std::nullopt; // other key-ups change nothing
    // Auto-repeats count as key-downs; an Escape key-down cancels no tap, but with a modifier
    // held it makes a chord of them.
    if (keyCode != escapeKeyCode) {
        handleOtherKeyDown(now);
        return std::nullopt;
    }
    if (heldFlags_ != 0) chord_ = escapeChord_ = true;
    escapeDown_ = true;
    return std::nullopt;
}

std::optional<SwiftShortcut> SwiftDoubleTapDetector::handleFlagsChanged(std::uint64_t flags, double now) {
    std::uint64_t held = 0;
    for (SwiftShortcut modifier : kSwiftWatchedModifiers)
        held |= flags & flagBit(modifier);
    if (held & ~heldFlags_) {
        // A modifier pressed alone starts afresh; one pressed beside another key makes a chord.
        chord_ = heldFlags_ != 0 || escapeDown_;
        if (escapeDown_) escapeChord_ = true;
    }
    heldFlags_ = held;

    for (SwiftShortcut modifier : kSwiftWatchedModifiers) {
        const bool pressed = (flags & flagBit(modifier)) != 0;
        if (!modifierKeyStates_[slot(modifier)]) {
            if (pressed) handleModifierDown(modifier);
        } else if (!pressed && !chord_) {
            const double first = modifierKeyTimestamps_[slot(modifier)];
            if (!otherKeyPressed_ && lastWindowShortcut_ == modifier && detection_() > now - first)
                return modifier; // the rest of this event is not looked at
            // A lone press after typing is recorded, so it can start the next pair.
            modifierKeyTimestamps_[slot(modifier)] = now;
            lastWindowShortcut_ = modifier;
        }
        modifierKeyStates_[slot(modifier)] = pressed;
    }
    for (SwiftShortcut modifier : kSwiftWatchedModifiers)
        if (modifierKeyStates_[slot(modifier)]) return std::nullopt;
    clearStaleTaps(now);
    otherKeyPressed_ = false;
    return std::nullopt;
}

std::optional<SwiftShortcut> SwiftDoubleTapDetector::handleEscapeKeyUp(double now) {
    const bool chord = escapeChord_;
    escapeDown_ = escapeChord_ = false;
    if (chord) return std::nullopt; // the tap pending before the chord was cleared with it
    const double first = modifierKeyTimestamps_[slot(SwiftShortcut::escape)];
    if (isEscapeDoubleTap(first, now)) return SwiftShortcut::escape;
    modifierKeyTimestamps_[slot(SwiftShortcut::escape)] = now;
    lastWindowShortcut_ = SwiftShortcut::escape;
    return std::nullopt;
}

void SwiftDoubleTapDetector::handleOtherKeyDown(double) {
    if (heldFlags_ != 0) chord_ = true;
    if (escapeDown_) escapeChord_ = true;
    otherKeyPressed_ = true;
    lastWindowShortcut_.reset();
    modifierKeyTimestamps_.fill(noTap);
}

void SwiftDoubleTapDetector::resetState() {
    otherKeyPressed_ = false;
    lastWindowShortcut_.reset();
    modifierKeyTimestamps_.fill(noTap);
    modifierKeyStates_.fill(false);
}

// A modifier going down cancels the other keys' taps and counts them as up. Run inside the
// flags pass, this makes a second held modifier read as newly pressed, which in turn clears
// the first: while two are held together, releasing either records no tap.
void SwiftDoubleTapDetector::handleModifierDown(SwiftShortcut modifier) {
    for (SwiftShortcut other : kSwiftShortcutCases) {
        if (other == modifier || other == SwiftShortcut::disabled) continue;
        modifierKeyTimestamps_[slot(other)] = noTap;
        modifierKeyStates_[slot(other)] = false;
    }
}

void SwiftDoubleTapDetector::clearStaleTaps(double now) {
    const double limit = 2 * detection_();
    for (SwiftShortcut shortcut : kSwiftShortcutCases) {
        if (now - modifierKeyTimestamps_[slot(shortcut)] > limit) {
            modifierKeyTimestamps_[slot(shortcut)] = noTap;
            modifierKeyStates_[slot(shortcut)] = false;
        }
    }
}

bool SwiftDoubleTapDetector::isEscapeDoubleTap(double first, double now) const {
    if (otherKeyPressed_ || lastWindowShortcut_ != SwiftShortcut::escape) return false;
    return now - first < detection_();
}

} // namespace vl
