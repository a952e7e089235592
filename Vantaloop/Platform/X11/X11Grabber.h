#pragma once

#include "Platform/InputSource.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vl::x11 {

// Passive grabs of the key combinations and the right button the program may swallow, on a
// connection of their own. A grabbed press freezes the device until the program's verdict
// (from the observed raw event) arrives: swallowed -> kept, otherwise replayed to the
// application. A thread of its own bounds every freeze, so a stalled main thread never leaves
// the keyboard or the pointer frozen for longer than the freeze limit.
class X11Grabber {
public:
    static std::unique_ptr<X11Grabber> open(const QByteArray& displayName = {});
    ~X11Grabber();
    X11Grabber(const X11Grabber&) = delete;
    X11Grabber& operator=(const X11Grabber&) = delete;

    static constexpr std::chrono::milliseconds kFreezeLimit{250};
    // Pointer travel (pixels, summed over both axes) that turns a held right press into a stroke.
    static constexpr double kStrokeThreshold = 6.0;

    // Main thread. Counted claims; false when another client holds the combination.
    bool claimKey(KeyCombination combination);
    void releaseKey(KeyCombination combination);
    bool isKeyAvailable(KeyCombination combination) const;
    bool claimRightButton();
    void releaseRightButton();
    bool hasKeyClaims() const { return keyClaimCount_.load(std::memory_order_relaxed) > 0; }
    bool hasRightButtonClaim() const { return rightButtonClaims_ > 0; }
    bool isRightButtonAvailable() const { return rightButtonClaims_ > 0 && rightButtonAvailable_; }
    // Keymap or modifier map changed: grab everything again.
    void regrabAll();
    // Tries again for a claimed right button that another program held; true once it is ours.
    bool retryRightButton();

    // Verdicts from the observed events (any thread). Without a program to decide, grabbed
    // presses are passed on at once.
    void setDecisionsExpected(bool expected);
    void keyPressDecided(std::uint8_t xKeycode, std::uint32_t serverTime, bool swallowed);
    void rightPressDecided(std::uint32_t serverTime, bool swallowed);
    // Main thread, at the release of the right press made at `pressTime`: settles what becomes
    // of that press while the grab still holds it, from what the program saw (its verdict and
    // the pointer travel since the press), so that the program and the grab agree. True when
    // the press went, or now goes, to the application.
    bool settleRightRelease(std::uint32_t pressTime, bool swallowed, double travelled);
    // Whether the right press made at `pressTime` was given back to the application already
    // (it was held still past the freeze limit).
    bool rightPressReplayed(std::uint32_t pressTime) const;
    // Whether the right press made at `pressTime` still waits for its verdict: the server holds
    // the pointer still meanwhile and cannot say where it is.
    bool rightPressHeld(std::uint32_t pressTime) const;
    // Pointer travel reported by a raw motion event with its server time.
    void pointerMoved(double distance, std::uint32_t serverTime);
    bool rightPressPending() const { return rightPending_.load(std::memory_order_relaxed); }

private:
    using SteadyTime = std::chrono::steady_clock::time_point;
    struct Verdict {
        bool isKey;
        std::uint8_t detail;
        std::uint32_t time;
        bool swallowed;
    };
    struct PendingKey {
        std::uint8_t keycode;
        std::uint32_t time;
        SteadyTime deadline;
    };
    struct PendingRight {
        std::uint32_t time;
        SteadyTime deadline;
        std::optional<bool> swallowed;
        double travelled = 0;
        std::optional<bool> settledReplay; // decided by the program at the release
    };
    struct RightOutcome {
        std::uint32_t time;
        bool replayed;
    };
    // One passive grab on the server: a key with the exact X modifier state it fires for.
    struct ServerGrab {
        std::uint8_t xKeycode;
        std::uint16_t xModifiers;
        auto operator<=>(const ServerGrab&) const = default;
    };
    struct KeyGrab {
        int count = 0;
        bool available = false;
        std::vector<ServerGrab> held; // for the ungrab; shared with other claims by count
    };

    X11Grabber(xcb_connection_t* connection, xcb_window_t root, int wakeFd);
    void run();
    void wake();
    void handleEvent(const xcb_generic_event_t& event);
    void resolve(); // called with mutex_ held
    std::optional<bool> takeVerdict(bool isKey, std::uint8_t detail, std::uint32_t time);
    void readModifierMap();
    void grabKey(KeyCombination combination, KeyGrab& grab);
    void ungrabKey(KeyGrab& grab);
    // `quiet`: a refusal is not logged (a retry of a button already known to be held).
    bool grabRightButton(bool quiet = false);
    std::uint16_t xModifiers(std::uint64_t flags) const;
    // A key grab is made once per state of Caps Lock and Num Lock, so that neither stops it.
    std::array<std::uint16_t, 4> lockVariants() const;
    // The server grabs a claim needs: a claimed combination also matches with more modifiers
    // held, so every such superset is grabbed too (else it would reach the application as
    // well). The exact combination's grabs come first; `exactCount` says how many they are.
    std::vector<ServerGrab> serverGrabsFor(std::uint8_t xKeycode, std::uint64_t modifiers,
                                           std::size_t& exactCount) const;

    xcb_connection_t* connection_;
    xcb_window_t root_;
    int wakeFd_;
    std::atomic<bool> stopping_{false};

    // Main thread only.
    std::map<KeyCombination, KeyGrab> keyGrabs_;
    std::map<ServerGrab, int> serverGrabs_; // how many claims hold each grab
    std::atomic<int> keyClaimCount_{0};
    int rightButtonClaims_ = 0;
    bool rightButtonAvailable_ = false;
    std::uint16_t optionMask_ = XCB_MOD_MASK_1;
    std::uint16_t commandMask_ = XCB_MOD_MASK_4;
    std::uint16_t numLockMask_ = XCB_MOD_MASK_2;

    // Shared with the grab thread.
    mutable std::mutex mutex_;
    bool decisionsExpected_ = false;
    std::deque<Verdict> verdicts_;
    std::deque<PendingKey> pendingKeys_;
    std::optional<PendingRight> pendingRight_;
    std::atomic<bool> rightPending_{false};
    std::optional<RightOutcome> lastRightOutcome_;
    // A release settled before this thread saw its press (the raw events came first).
    std::optional<RightOutcome> earlyRightOutcome_;

    std::thread thread_;
};

} // namespace vl::x11
