/*
 * Holds key combinations and the right mouse button with passive grabs that freeze the device at a
 * press until it is settled who gets it. Callers claim and release, while a thread reads the
 * events of a separate connection, queues the presses and matches them by server time with the
 * verdicts callers hand in. A verdict, pointer travel, a settled release or a deadline then thaws
 * the device, and the press is kept or replayed to the application. mutex_ guards what both sides
 * share about presses; the claim tables are outside it and the grab thread does not touch them, so
 * claims belong on one thread.
 */
#include "Platform/X11/X11Grabber.h"

#include "Base/Debug.h"
#include "Platform/X11/X11KeyMap.h"
#include "Platform/X11/X11ModifierMap.h"
#include "Platform/X11/XConnection.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <utility>

namespace vl::x11 {
namespace {

// A verdict that comes after its press was let go is not collected by any press. The limit keeps
// such leftovers from piling up: the 65th entry pushes out the oldest.
constexpr std::size_t kVerdictHistory = 64;
constexpr std::uint8_t kRightButton = 3;
constexpr std::uint8_t kBadAccess = 10;

} // namespace

std::unique_ptr<X11Grabber> X11Grabber::open(const QByteArray& displayName) {
    const auto [c, screen] = XConnection::connectBare(displayName);
    if (!c) return nullptr;
    // The eventfd gives poll() something to wake on beside the X socket. Until the constructor
    // takes over, the connection has to be closed here on failure.
    const int wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd < 0) {
        xcb_disconnect(c);
        return nullptr;
    }
    return std::unique_ptr<X11Grabber>(new X11Grabber(c, screen->root, wakeFd));
}

X11Grabber::X11Grabber(xcb_connection_t* connection, xcb_window_t root, int wakeFd)
    : connection_(connection), root_(root), wakeFd_(wakeFd) {
    // The masks are read before the thread starts, and the thread starts last, when all the
    // members it uses are set up.
    readModifierMap();
    thread_ = std::thread([this] { run(); });
}

X11Grabber::~X11Grabber() {
    // The flag is set before the wake, so the woken thread sees it. The join comes before the
    // connection and the eventfd are closed, since the thread uses both.
    stopping_ = true;
    wake();
    thread_.join();
    // Closing the connection ends every grab and thaws whatever it froze.
    xcb_disconnect(connection_);
    ::close(wakeFd_);
}

// An eventfd adds up what is written, so several wakes before the thread reads lead to one pass. A
// write that fails because the counter is full loses nothing: the descriptor is readable already.
void X11Grabber::wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wakeFd_, &one, sizeof one);
}

void X11Grabber::run() {
    std::array<pollfd, 2> fds{{{xcb_get_file_descriptor(connection_), POLLIN, 0}, {wakeFd_, POLLIN, 0}}};
    while (!stopping_) {
        // With no press pending there is no deadline, and the thread sleeps until an event or a
        // wake.
        int timeout = -1;
        {
            std::lock_guard lock(mutex_);
            std::optional<SteadyTime> next;
            // Keys are queued in order of arrival with the same limit, so the front one has the
            // earliest deadline.
            if (!pendingKeys_.empty()) next = pendingKeys_.front().deadline;
            if (pendingRight_ && (!next || pendingRight_->deadline < *next)) next = pendingRight_->deadline;
            if (next) {
                // Rounding up matters: with 0.4 ms left the wait is 1 ms, while rounding down
                // would give 0 and spin until the deadline.
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(*next - std::chrono::steady_clock::now());
                timeout = int(std::max<std::int64_t>(0, left.count()));
            }
        }
        ::poll(fds.data(), fds.size(), timeout);
        if (stopping_) break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto got = ::read(wakeFd_, &count, sizeof count);
        }
        // Events are taken whatever poll() reported for the socket. A caller waiting for a reply
        // may have read them into xcb's queue already, leaving nothing on the socket to wake for.
        while (XcbPtr<xcb_generic_event_t> event{xcb_poll_for_event(connection_)})
            handleEvent(*event);
        if (xcb_connection_has_error(connection_)) break;
        {
            std::lock_guard lock(mutex_);
            resolve();
        }
        // The requests that thaw a device are only buffered until now; sleeping without the flush
        // would leave it frozen.
        xcb_flush(connection_);
    }
}

void X11Grabber::handleEvent(const xcb_generic_event_t& event) {
    const auto now = std::chrono::steady_clock::now();
    // The top bit marks events made by SendEvent and is masked off to get the type.
    switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS: {
        const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(event);
        std::lock_guard lock(mutex_);
        pendingKeys_.push_back({press.detail, press.time, now + kFreezeLimit});
        break;
    }
    case XCB_BUTTON_PRESS: {
        const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
        if (press.detail != kRightButton) break;
        std::lock_guard lock(mutex_);
        pendingRight_ = PendingRight{press.time, now + kFreezeLimit, std::nullopt, 0, std::nullopt};
        // The release may have been settled before this thread read the press. That outcome was
        // already given to the caller, so the press has to follow it.
        if (earlyRightOutcome_ && earlyRightOutcome_->time == press.time)
            pendingRight_->settledReplay = earlyRightOutcome_->replayed;
        earlyRightOutcome_.reset();
        rightPending_ = true;
        break;
    }
    default:
        break;
    }
}

// The caller holds mutex_. A verdict is removed when found, so it answers one press; the time
// tells repeated presses of the same key apart.
std::optional<bool> X11Grabber::takeVerdict(bool isKey, std::uint8_t detail, std::uint32_t time) {
    for (auto it = verdicts_.begin(); it != verdicts_.end(); ++it) {
        if (it->isKey == isKey && it->detail == detail && it->time == time) {
            const bool swallowed = it->swallowed;
            verdicts_.erase(it);
            return swallowed;
        }
    }
    return std::nullopt;
}

// Runs under mutex_ at each pass of the thread, whether an event, a wake or a timeout caused it.
// Keys are settled strictly in order: if the first is undecided and the second has its verdict,
// the second waits until the first is decided or its deadline passes.
void X11Grabber::resolve() {
    const auto now = std::chrono::steady_clock::now();
    while (!pendingKeys_.empty()) {
        const PendingKey& key = pendingKeys_.front();
        const std::optional<bool> swallowed = takeVerdict(true, key.keycode, key.time);
        // Once the deadline has passed, or when no decisions are expected, a key without a verdict
        // counts as not swallowed and is replayed.
        if (!swallowed && decisionsExpected_ && now < key.deadline) break;
        // Allowing events on a keyboard that is not frozen (a press inside a kept grab) does nothing.
        xcb_allow_events(connection_,
                         swallowed.value_or(false) ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD,
                         XCB_CURRENT_TIME);
        pendingKeys_.pop_front();
    }
    if (!pendingRight_) return;
    PendingRight& right = *pendingRight_;
    // Taking the verdict erases it from the list, so it is kept in the press for later passes,
    // while travel is still adding up.
    if (!right.swallowed) right.swallowed = takeVerdict(false, kRightButton, right.time);
    const bool late = now >= right.deadline;
    // Left empty, the press stays pending and the pointer frozen until a later pass.
    std::optional<std::uint8_t> mode;
    // A settled release comes before verdict and travel, because settleRightRelease() has already
    // told its caller the result.
    if (right.settledReplay) {
        mode = *right.settledReplay ? XCB_ALLOW_REPLAY_POINTER : XCB_ALLOW_ASYNC_POINTER;
    } else if (right.swallowed == false) {
        mode = XCB_ALLOW_REPLAY_POINTER;
    } else if (right.swallowed == true) {
        // A stroke keeps the press; a click or a press held still goes to the application as it was.
        if (right.travelled >= kStrokeThreshold)
            mode = XCB_ALLOW_ASYNC_POINTER;
        else if (late)
            mode = XCB_ALLOW_REPLAY_POINTER;
    } else if (!decisionsExpected_ || late) {
        mode = XCB_ALLOW_REPLAY_POINTER;
    }
    if (mode) {
        xcb_allow_events(connection_, *mode, XCB_CURRENT_TIME);
        // The outcome outlives the pending press, so that questions about it by press time can
        // still be answered.
        lastRightOutcome_ = RightOutcome{right.time, *mode == XCB_ALLOW_REPLAY_POINTER};
        pendingRight_.reset();
        rightPending_ = false;
    }
}

void X11Grabber::setDecisionsExpected(bool expected) {
    {
        std::lock_guard lock(mutex_);
        decisionsExpected_ = expected;
    }
    // Turning decisions off must let go the presses already waiting for one, not just later ones.
    wake();
}

// The verdict may arrive before the grab thread has read the press itself; it then waits in the
// list until resolve() looks for it.
void X11Grabber::keyPressDecided(std::uint8_t xKeycode, std::uint32_t serverTime, bool swallowed) {
    {
        std::lock_guard lock(mutex_);
        verdicts_.push_back({true, xKeycode, serverTime, swallowed});
        if (verdicts_.size() > kVerdictHistory) verdicts_.pop_front();
    }
    wake();
}

void X11Grabber::rightPressDecided(std::uint32_t serverTime, bool swallowed) {
    {
        std::lock_guard lock(mutex_);
        verdicts_.push_back({false, kRightButton, serverTime, swallowed});
        if (verdicts_.size() > kVerdictHistory) verdicts_.pop_front();
    }
    wake();
}

// Returns whether the press is replayed to the application, and covers three moments: the press is
// pending (the result is stored for the thread), it is already decided (that outcome stands,
// whatever the arguments say), or it has not been read yet (the result is left for handleEvent()).
// For a pending press the first answer sticks.
bool X11Grabber::settleRightRelease(std::uint32_t pressTime, bool swallowed, double travelled) {
    // The same rule the grab thread follows: only a swallowed press that became a stroke is kept.
    const bool replay = !(swallowed && travelled >= kStrokeThreshold);
    {
        std::lock_guard lock(mutex_);
        if (pendingRight_ && pendingRight_->time == pressTime) {
            if (!pendingRight_->settledReplay) pendingRight_->settledReplay = replay;
            const bool settled = *pendingRight_->settledReplay;
            wake();
            return settled;
        }
        if (lastRightOutcome_ && lastRightOutcome_->time == pressTime) return lastRightOutcome_->replayed;
        earlyRightOutcome_ = RightOutcome{pressTime, replay};
    }
    return replay;
}

bool X11Grabber::rightPressReplayed(std::uint32_t pressTime) const {
    std::lock_guard lock(mutex_);
    return lastRightOutcome_ && lastRightOutcome_->time == pressTime && lastRightOutcome_->replayed;
}

// Also true for a press the grab thread has not read yet: only a recorded outcome with the same
// time ends the hold.
bool X11Grabber::rightPressHeld(std::uint32_t pressTime) const {
    if (!isRightButtonAvailable()) return false;
    std::lock_guard lock(mutex_);
    return !(lastRightOutcome_ && lastRightOutcome_->time == pressTime);
}

// The signed difference keeps the order when the 32-bit server time wraps: a motion at 5 after a
// press at 0xFFFFFFFB gives 10 and counts.
void X11Grabber::pointerMoved(double distance, std::uint32_t serverTime) {
    {
        std::lock_guard lock(mutex_);
        // Motion read late but made before the press (or in its millisecond) does not count.
        if (!pendingRight_ || std::int32_t(serverTime - pendingRight_->time) <= 0) return;
        // Distances add up along the path, so moving there and back counts both ways.
        pendingRight_->travelled += distance;
    }
    wake();
}

void X11Grabber::readModifierMap() {
    // The bits the mapped Alt, Super and Num Lock keys set, wherever the keyboard puts them.
    const auto map = ModifierMap::read(connection_);
    // If the map cannot be read, the masks stay as they were.
    if (!map) return;
    optionMask_ = map->optionMask();
    commandMask_ = map->commandMask();
    numLockMask_ = map->numLockMask();
}

std::uint16_t X11Grabber::xModifiers(std::uint64_t flags) const {
    std::uint16_t mods = 0;
    if (flags & EventFlags::Shift) mods |= XCB_MOD_MASK_SHIFT;
    if (flags & EventFlags::Control) mods |= XCB_MOD_MASK_CONTROL;
    if (flags & EventFlags::Option) mods |= optionMask_;
    if (flags & EventFlags::Command) mods |= commandMask_;
    return mods;
}

// X matches a grab's modifiers exactly, so with Caps Lock or Num Lock on a plain grab would miss.
// With Num Lock on bit 16 the variants are 0, 2, 16 and 18.
std::array<std::uint16_t, 4> X11Grabber::lockVariants() const {
    return {0, XCB_MOD_MASK_LOCK, numLockMask_, std::uint16_t(XCB_MOD_MASK_LOCK | numLockMask_)};
}

// Lists the claim's own combination first, in its lock variants, then the same key with further
// modifiers held. exactCount marks the border, because a refusal means something different on each
// side of it.
std::vector<X11Grabber::ServerGrab> X11Grabber::serverGrabsFor(std::uint8_t xKeycode, std::uint64_t modifiers,
                                                               std::size_t& exactCount) const {
    std::vector<ServerGrab> grabs;
    const auto add = [&](std::uint64_t flags) {
        for (const std::uint16_t variant : lockVariants()) {
            const ServerGrab grab{xKeycode, std::uint16_t(xModifiers(flags) | variant)};
            // Different flags can end in the same X mask. Listing it once keeps the count in
            // serverGrabs_ at one per claim.
            if (std::find(grabs.begin(), grabs.end(), grab) == grabs.end()) grabs.push_back(grab);
        }
    };
    modifiers &= EventFlags::ShortcutModifiers;
    add(modifiers);
    exactCount = grabs.size();
    // Every non-empty subset of the modifiers the claim leaves free.
    const std::uint64_t free = EventFlags::ShortcutModifiers & ~modifiers;
    // Subtracting one and masking walks down through the subsets: free bits 5 give 5, 4 and 1,
    // then 0 ends the loop.
    for (std::uint64_t extra = free; extra != 0; extra = (extra - 1) & free)
        add(modifiers | extra);
    return grabs;
}

void X11Grabber::grabKey(KeyCombination combination, KeyGrab& grab) {
    grab.available = false;
    const auto evdev = evdevForVirtualKey(combination.keyCode);
    if (!evdev) return;
    std::size_t exactCount = 0;
    const auto wanted =
        serverGrabsFor(std::uint8_t(*evdev + kEvdevToXKeycode), combination.modifiers, exactCount);
    // Grabs another claim already holds are shared; only new ones go to the server.
    std::vector<std::optional<xcb_void_cookie_t>> cookies(wanted.size());
    // All requests go out before the first reply is awaited, so the server works through them
    // together instead of one round trip for each. The synchronous keyboard mode is what freezes
    // the keyboard at a press.
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (!serverGrabs_.contains(wanted[i]))
            cookies[i] = xcb_grab_key_checked(connection_, 0, root_, wanted[i].xModifiers, wanted[i].xKeycode,
                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_SYNC);
    std::vector<bool> refused(wanted.size(), false);
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (cookies[i])
            refused[i] = XcbPtr<xcb_generic_error_t>(xcb_request_check(connection_, *cookies[i])) != nullptr;
    wake(); // the reply wait may have queued events the grab thread has not seen yet

    // The lock variants belong to the exact part: one of them refused makes the whole claim
    // unavailable, as the shortcut would otherwise depend on Caps Lock or Num Lock.
    const bool exactRefused =
        std::any_of(refused.begin(), refused.begin() + std::ptrdiff_t(exactCount), [](bool r) { return r; });
    if (exactRefused) {
        // The input layer logs the refusal by the shortcut's key names.
        for (std::size_t i = 0; i < wanted.size(); ++i)
            if (cookies[i] && !refused[i])
                xcb_ungrab_key(connection_, wanted[i].xKeycode, root_, wanted[i].xModifiers);
        xcb_flush(connection_);
        return;
    }
    // A superset another program holds stays with it; the claim itself is kept.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (refused[i]) continue;
        // Counts the claims that share this server grab, so ungrabKey() knows when the last one
        // goes.
        ++serverGrabs_[wanted[i]];
        grab.held.push_back(wanted[i]);
    }
    grab.available = true;
}

// When two claims share a server grab, releasing one takes its count from 2 to 1 and the grab
// stays; at 0 it is given back.
void X11Grabber::ungrabKey(KeyGrab& grab) {
    for (const ServerGrab& held : grab.held) {
        const auto it = serverGrabs_.find(held);
        if (it == serverGrabs_.end() || --it->second > 0) continue;
        xcb_ungrab_key(connection_, held.xKeycode, root_, held.xModifiers);
        serverGrabs_.erase(it);
    }
    grab.held.clear();
    xcb_flush(connection_);
    grab.available = false;
}

// Only the first claim of a combination asks the server; later ones get the stored answer. A
// refused claim is counted as well, so it needs its releaseKey() too and can succeed in
// regrabAll().
bool X11Grabber::claimKey(KeyCombination combination) {
    KeyGrab& grab = keyGrabs_[combination];
    if (grab.count++ == 0) {
        grabKey(combination, grab);
        ++keyClaimCount_;
    }
    return grab.available;
}

void X11Grabber::releaseKey(KeyCombination combination) {
    const auto it = keyGrabs_.find(combination);
    if (it == keyGrabs_.end()) return;
    if (--it->second.count > 0) return;
    if (it->second.available) ungrabKey(it->second);
    keyGrabs_.erase(it);
    --keyClaimCount_;
}

bool X11Grabber::isKeyAvailable(KeyCombination combination) const {
    const auto it = keyGrabs_.find(combination);
    return it != keyGrabs_.end() && it->second.available;
}

// Here the pointer is the device that freezes. Any modifier state is covered by the one grab, so
// no lock variants are needed.
bool X11Grabber::grabRightButton(bool quiet) {
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        connection_, xcb_grab_button_checked(connection_, 0, root_,
                                             XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE,
                                             XCB_GRAB_MODE_SYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                                             kRightButton, XCB_MOD_MASK_ANY)));
    // As with keys, waiting for the reply may have queued events that the thread must be woken
    // for.
    wake();
    if (error) {
        if (!quiet)
            Debug::log(QStringLiteral(
                "The right mouse button is held by another program; gestures cannot keep its clicks"));
        return false;
    }
    return true;
}

bool X11Grabber::claimRightButton() {
    if (rightButtonClaims_++ == 0) rightButtonAvailable_ = grabRightButton();
    return rightButtonAvailable_;
}

void X11Grabber::releaseRightButton() {
    // A release without a claim does nothing, and the count cannot drop below zero.
    if (rightButtonClaims_ == 0 || --rightButtonClaims_ > 0) return;
    if (rightButtonAvailable_) {
        {
            // Nobody wants the button any more: a press still held goes to the application
            // (replayed before the ungrab below, on the same connection), and a stroke's grab
            // ends, so its release reaches the application too.
            std::lock_guard lock(mutex_);
            if (pendingRight_) {
                xcb_allow_events(connection_, XCB_ALLOW_REPLAY_POINTER, XCB_CURRENT_TIME);
                lastRightOutcome_ = RightOutcome{pendingRight_->time, true};
                pendingRight_.reset();
                rightPending_ = false;
            }
        }
        // This removes the passive grab only. A grab already activated by a press goes on until
        // the pointer is ungrabbed as well.
        xcb_ungrab_button(connection_, kRightButton, root_, XCB_MOD_MASK_ANY);
        xcb_ungrab_pointer(connection_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }
    rightButtonAvailable_ = false;
}

// For a changed keyboard mapping. All grabs are given back before any is made again, using the key
// codes and masks stored in held, which stay right after the new masks are read. Claim counts are
// kept, and combinations refused before are tried again.
void X11Grabber::regrabAll() {
    for (auto& [combination, grab] : keyGrabs_)
        if (grab.available) ungrabKey(grab);
    readModifierMap();
    for (auto& [combination, grab] : keyGrabs_)
        grabKey(combination, grab);
    retryRightButton();
}

// Asks the server only while the button is claimed but was refused, and quietly, so repeated tries
// do not fill the log.
bool X11Grabber::retryRightButton() {
    if (rightButtonClaims_ > 0 && !rightButtonAvailable_) rightButtonAvailable_ = grabRightButton(true);
    return rightButtonAvailable_;
}

} // namespace vl::x11
