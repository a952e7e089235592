#pragma once

#include "Platform/InputEvent.h"

#include <compare>
#include <functional>
#include <optional>

namespace vl {

// A key with the modifier bits (EventFlags::ShortcutModifiers) that must be held; more may be.
struct KeyCombination {
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;
    auto operator<=>(const KeyCombination&) const = default;
};

// Where keyboard and mouse events come from: the desktop's input stream, or the simulated one.
// Everything runs on the main thread.
class InputSource {
public:
    // Hands one event to the program; returns true when the event is swallowed.
    using Sink = std::function<bool(const InputEvent& event)>;

    virtual ~InputSource() = default;

    // Starts delivering events whose types are in the mask (other types may still arrive and
    // are passed on). False when delivery cannot start (no usable desktop).
    virtual bool start(EventMask mask, Sink sink) = 0;
    virtual void stop() = 0;
    // Changes the types a started source delivers, in place: events under way and presses held
    // back for a verdict are kept, so listeners coming and going never open a gap in which
    // input is missed or given away. False when the source is not started.
    virtual bool changeMask(EventMask mask) = 0;
    // False when a started source has stopped delivering on its own.
    virtual bool isEnabled() const = 0;
    // Hands the program, now, every event the desktop made before this call that a started
    // source has not delivered yet. Events reach the program some time after they happen: a
    // listener added right after this hears only input made after it was added, not the click
    // that led to adding it.
    virtual void deliverPending() {}

    // A desktop may only let the program keep those events from the focused application that
    // were declared beforehand; an undeclared event is observed but always reaches the
    // application. Claims are counted: each claim needs its release. A claim returns false when
    // the combination is unavailable (another client holds it); it is retried on keymap changes.
    // A claim also covers the combination with more modifiers held, as listeners match it so.
    virtual bool claimKey(KeyCombination combination) = 0;
    virtual void releaseKey(KeyCombination combination) = 0;
    virtual bool isKeyAvailable(KeyCombination combination) const = 0;
    // The right button, for mouse gestures. A swallowed right press that is released before
    // the pointer travelled a few pixels, or held still for a short time, is passed on as it was
    // (so a click or a press-and-hold still reaches the application); the later drags and the
    // release then carry `rightPressPassedOn` and the program must not re-post the click.
    virtual bool claimRightButton() = 0;
    virtual void releaseRightButton() = 0;
    // Whether the claimed right button is ours: another client may hold it, and then a press
    // always reaches the application; the button is taken once that client lets it go.
    virtual bool isRightButtonAvailable() const = 0;

    // Posts an event as if the user had typed or clicked it; when it comes back through the
    // source it carries `synthetic`.
    virtual void post(const InputEvent& event) = 0;
    // The modifier keys held right now, asked of the desktop (not taken from the events seen),
    // as EventFlags bits; none when the desktop cannot tell.
    virtual std::optional<std::uint64_t> heldModifierFlags() const { return std::nullopt; }
};

} // namespace vl
