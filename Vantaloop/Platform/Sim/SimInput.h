#pragma once

#include "Platform/InputSource.h"

#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace vl::sim {

// The simulated desktop's keyboard and mouse: tests inject user input and see whether the
// program swallowed it; events the program posts are recorded. Event times come from
// Clock::shared(), so a ManualClock drives debounces and double taps.
class SimInput final : public InputSource {
public:
    // InputSource
    bool start(EventMask mask, Sink sink) override;
    void stop() override;
    bool changeMask(EventMask mask) override;
    bool isEnabled() const override { return running_ && enabled_; }
    bool claimKey(KeyCombination combination) override;
    void releaseKey(KeyCombination combination) override;
    bool isKeyAvailable(KeyCombination combination) const override;
    bool claimRightButton() override;
    void releaseRightButton() override;
    bool isRightButtonAvailable() const override {
        return rightButtonClaims_ > 0 && !rightButtonHeldElsewhere_;
    }
    void post(const InputEvent& event) override;
    void deliverPending() override;

    // User input. True when the program swallowed the event; otherwise it reached the
    // focused application (recorded in reachedApplication()).
    bool inject(InputEvent event);
    // User input the desktop has made but the program has not read yet: delivered at the next
    // deliverPending(), as the real desktop's events wait in the connection until they are read.
    void injectLater(InputEvent event) { pending_.push_back(std::move(event)); }
    std::size_t pendingCount() const { return pending_.size(); }
    bool key(EventType type, std::uint16_t keyCode, std::uint64_t flags = 0);
    bool keyDown(std::uint16_t keyCode, std::uint64_t flags = 0);
    bool keyUp(std::uint16_t keyCode, std::uint64_t flags = 0);
    bool flagsChanged(std::uint16_t modifierKeyCode, std::uint64_t flagsAfter);
    // The modifiers the simulated keyboard holds: follows injected flags-changed events, and
    // can be set alone to play a release whose event never arrived.
    std::optional<std::uint64_t> heldModifierFlags() const override { return heldFlags_; }
    void setHeldModifierFlags(std::uint64_t flags) { heldFlags_ = flags & EventFlags::ShortcutModifiers; }
    bool mouse(EventType type, QPointF location, int button = MouseButton::Left);
    // A right press the program swallowed while holding the right-button claim is held back,
    // like the real desktop's grab: it is kept once the pointer travels kRightStrokeTravel
    // (summed over both axes) and otherwise passed on to the application at the release or
    // at the first drag after kRightHoldLimit seconds.
    static constexpr double kRightStrokeTravel = 6.0;
    static constexpr double kRightHoldLimit = 0.25;

    // When set, like a real desktop, only claimed key combinations and a claimed right
    // button can be swallowed; everything else reaches the application anyway.
    void setEnforceClaims(bool enforce) { enforceClaims_ = enforce; }
    // Another client holds this combination: claims of it report unavailable.
    void setHeldElsewhere(KeyCombination combination, bool held);
    // Another client holds the right button: claims of it report unavailable.
    void setRightButtonHeldElsewhere(bool held) { rightButtonHeldElsewhere_ = held; }
    // Makes the next starts fail (no usable desktop).
    void setStartFails(bool fails) { startFails_ = fails; }
    // The desktop stops delivering, as after a time-out; the program gets the notification.
    void disableTap(EventType reason = EventType::TapDisabledByTimeout);

    bool isRunning() const { return running_; }
    EventMask mask() const { return mask_; }
    int startCount() const { return startCount_; }
    int stopCount() const { return stopCount_; }
    int keyClaimCount(KeyCombination combination) const;
    int rightButtonClaimCount() const { return rightButtonClaims_; }
    const std::vector<InputEvent>& postedEvents() const { return posted_; }
    const std::vector<InputEvent>& reachedApplication() const { return reachedApplication_; }
    void clearRecords();

private:
    std::uint64_t heldFlags_ = 0;
    bool rightButtonHeldElsewhere_ = false;
    struct HeldRightPress {
        InputEvent press;
        QPointF last;
        double travelled = 0;
        std::optional<bool> passedOn; // decided: kept (false) or given to the application
    };
    std::optional<HeldRightPress> heldRight_;
    void settleHeldRight(InputEvent& event);
    bool deliver(InputEvent event);
    bool mayBeSwallowed(const InputEvent& event) const;

    Sink sink_;
    EventMask mask_ = 0;
    bool running_ = false;
    bool enabled_ = true;
    bool startFails_ = false;
    bool enforceClaims_ = false;
    int startCount_ = 0;
    int stopCount_ = 0;
    std::map<KeyCombination, int> keyClaims_;
    std::set<KeyCombination> heldElsewhere_;
    int rightButtonClaims_ = 0;
    std::vector<InputEvent> posted_;
    std::vector<InputEvent> reachedApplication_;
    std::deque<InputEvent> pending_;
};

} // namespace vl::sim
