#pragma once

#include "Platform/InputSource.h"
#include "Platform/X11/X11ModifierMap.h"
#include "Platform/X11/X11PointerAxes.h"
#include "Platform/X11/X11WarpWatch.h"

#include <QByteArray>
#include <QTimer>

#include <xcb/xcb.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vl::x11 {

class XConnection;
class X11Grabber;

// The desktop's keyboard and mouse: XInput2 raw events on the root window, read on a
// connection of its own from the Qt event loop, turned into InputEvents (flags-changed events
// from modifier presses and releases, each event once however many devices report it).
// Claimed combinations and the right button are grabbed on a second connection (X11Grabber).
// Warps, which make no raw motion, are heard as requests (X11WarpWatch): nothing polls.
class X11InputSource final : public InputSource {
public:
    // nullptr without an X display with XInput 2.2 and XTest.
    static std::shared_ptr<X11InputSource> create(const QByteArray& displayName = {});
    ~X11InputSource() override;

    bool start(EventMask mask, Sink sink) override;
    void stop() override;
    bool changeMask(EventMask mask) override;
    bool isEnabled() const override;
    void deliverPending() override;
    bool claimKey(KeyCombination combination) override;
    void releaseKey(KeyCombination combination) override;
    bool isKeyAvailable(KeyCombination combination) const override;
    bool claimRightButton() override;
    void releaseRightButton() override;
    bool isRightButtonAvailable() const override;
    void post(const InputEvent& event) override;
    // Pointer movements are asked of the server right now (they wake the program).
    bool selectsMotion() const;

private:
    struct RawEvent;
    struct PostedEvent {
        bool isKey;
        std::uint8_t detail;
        bool press;
        double expires;
    };

    X11InputSource(std::unique_ptr<XConnection> connection, std::unique_ptr<X11Grabber> grabber,
                   std::uint8_t xiOpcode);
    void selectRawEvents();
    void readModifierMap();
    void handleEvent(const xcb_generic_event_t& event);
    void handleKey(const RawEvent& raw, bool press);
    void handleButton(const RawEvent& raw, bool press);
    void handleMotion(const RawEvent& raw, const PointerAxes& axes);
    // How a movement was learnt: a raw event, a warp asked by a client (its place is known even
    // while the pointer is held), or a look at the pointer while a button is down.
    enum class Seen { raw, warp, look };
    // A movement to `position` (where the server says the pointer is, or where a raw movement
    // took it while the server holds it still; unknown when no travel is measured), made at
    // `serverTime`.
    void reportMotion(std::optional<QPointF> position, std::uint32_t serverTime, Seen seen);
    // While a button is down: movements made before they were selected (between a press and
    // its handling) make no raw event; a look at the pointer finds them.
    void lookAtPointer();
    void handleWarp(const PointerWarp& warp);
    // Warps heard so far, after the raw events read so far (each raw button event takes the
    // warps made before it first, so that a stroke's last warps come before its release).
    void runWarps();
    void runWarpsBefore(std::uint32_t serverTime);
    void retryRightButton();
    void handleScroll(double stepsX, double stepsY, std::uint32_t serverTime);
    void deliverQueuedMotion();
    bool deliver(InputEvent& event, std::uint32_t serverTime, bool wasPosted);
    bool takePosted(bool isKey, std::uint8_t detail, bool press);
    void fakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x = 0, std::int16_t y = 0);
    void syncPressedKeys();
    std::uint64_t currentFlags() const;
    std::optional<std::uint64_t> heldModifierFlags() const override;
    QPointF pointerLocation() const;
    std::optional<QPointF> queryPointer() const;
    bool wants(EventType type) const;

    std::unique_ptr<XConnection> connection_;
    std::unique_ptr<X11Grabber> grabber_;
    std::uint8_t xiOpcode_;
    Sink sink_;
    EventMask mask_ = 0;
    bool running_ = false;
    std::uint32_t selectedRawEvents_ = 0; // the XI2 raw-event bits selected on the root window
    // Plain pointer movements go out at most once per event-loop turn, with one pointer read
    // (none when a warp said where it went), whatever the device's rate.
    bool motionQueued_ = false;
    std::uint32_t queuedMotionTime_ = 0;
    std::optional<QPointF> queuedWarpTarget_;
    // Where the pointer was at the last movement, press or release handed out, and the last
    // server time read.
    QPointF lastPointer_;
    bool lastReportLooked_ = false; // the last drag handed out was seen by a look
    std::uint32_t lastServerTime_ = 0;
    QTimer pointerLook_; // while a button is down and its drags are wanted
    // A right button another program held is tried for again until it is ours.
    QTimer rightButtonRetry_;
    std::bitset<256> keysDown_;
    ModifierMap modifiers_; // which keys are modifiers, followed through mapping changes
    bool capsLock_ = false;
    std::uint8_t buttonsDown_ = 0; // bit 0 left, 1 right, 2 other
    // The last right press: its server time, the program's verdict, the travel since.
    std::uint32_t rightPressTime_ = 0;
    bool rightPressSwallowed_ = false;
    double rightTravel_ = 0;
    std::deque<PostedEvent> posted_;
    // What a pointing device's axes mean, asked once per device.
    struct DeviceAxes {
        struct Scroll {
            std::uint16_t number;
            bool vertical;
            double increment; // axis units per wheel step
        };
        PointerAxes pointer;
        std::vector<Scroll> scroll;
    };
    const DeviceAxes& deviceAxes(std::uint16_t deviceId);
    std::map<std::uint16_t, DeviceAxes> devices_;
    // Warps heard on the watch's thread, waiting for the event loop.
    std::mutex warpsMutex_;
    std::deque<PointerWarp> warps_;
    // Last: its thread hands warps on until it is gone.
    std::unique_ptr<X11WarpWatch> warpWatch_;
};

} // namespace vl::x11
