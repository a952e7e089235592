#pragma once

#include "Gestures/SwiftShortcut.h"
#include "Platform/InputEvent.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

namespace vl {

// Recognises two taps of the same modifier (Command, Control, Option, Shift) or of Escape,
// the second following the first by less than the detection time, with no other key pressed
// in between. A modifier tap is its release while it was held on its own; an Escape tap is
// its key-up after a press made with no modifier held. The release of a chord (a modifier
// with another key or modifier) is no tap. Pure state over the times it is given; it never
// sees or swallows the event.
class SwiftDoubleTapDetector {
public:
    static constexpr std::uint16_t escapeKeyCode = 53;
    // The time of a forgotten tap: any real tap time is far later, on any clock.
    static constexpr double noTap = -std::numeric_limits<double>::infinity();

    // The detection time in seconds, read each time it is needed so a change applies to
    // the next tap; 0 or less recognises nothing.
    using DetectionTime = std::function<double()>;
    explicit SwiftDoubleTapDetector(DetectionTime detection);

    // One keyboard event at `now` (seconds on a clock that never jumps); the recognised
    // double tap, if this event completed one.
    std::optional<SwiftShortcut> handleKeyEvent(EventType type, std::uint16_t keyCode, std::uint64_t flags,
                                                double now);
    std::optional<SwiftShortcut> handleFlagsChanged(std::uint64_t flags, double now);
    std::optional<SwiftShortcut> handleEscapeKeyUp(double now);
    // Any key-down but Escape; also what a fired link hotkey reports, so its modifiers
    // complete no double tap.
    void handleOtherKeyDown(double now);
    // Forgets every pending tap and held state (after an action ran).
    void resetState();

    std::optional<SwiftShortcut> lastTapped() const { return lastWindowShortcut_; }
    bool otherKeyPressed() const { return otherKeyPressed_; }
    double tapTime(SwiftShortcut shortcut) const { return modifierKeyTimestamps_[slot(shortcut)]; }
    bool isHeld(SwiftShortcut shortcut) const { return modifierKeyStates_[slot(shortcut)]; }

private:
    static constexpr std::size_t slot(SwiftShortcut shortcut) { return std::size_t(shortcut); }
    void handleModifierDown(SwiftShortcut modifier);
    void clearStaleTaps(double now);
    bool isEscapeDoubleTap(double first, double now) const;

    DetectionTime detection_;
    // Indexed by SwiftShortcut.
    std::array<double, 6> modifierKeyTimestamps_{noTap, noTap, noTap, noTap, noTap, noTap};
    std::array<bool, 6> modifierKeyStates_{};
    std::optional<SwiftShortcut> lastWindowShortcut_;
    bool otherKeyPressed_ = false;
    // The watched modifier bits held at the last flags change.
    std::uint64_t heldFlags_ = 0;
    // Another key or modifier went down while a modifier was held: the modifiers held now
    // form a chord and their releases are no taps. Cleared when a modifier goes down alone.
    bool chord_ = false;
    bool escapeDown_ = false;
    // Escape went down with a modifier held, or another key went down while Escape was held.
    bool escapeChord_ = false;
};

} // namespace vl
