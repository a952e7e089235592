#pragma once

#include "Platform/InputSource.h"
#include "Platform/X11/X11ModifierMap.h"
#include "Platform/X11/X11PointerAxes.h"

#include <QByteArray>
#include <QTimer>

#include <xcb/xcb.h>

#include <bitset>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace vl::x11 {

class XConnection;
class X11Grabber;

// The desktop's keyboard and mouse: XInput2 raw events on the root window, read on a
// connection of its own from the Qt event loop, turned into InputEvents (flags-changed events
// from modifier presses and releases, each event once however many devices report it).
// Claimed combinations and the right button are grabbed on a second connection (X11Grabber).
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
    // A movement to `position` (where the server says the pointer is, or where a raw movement
    // took it while the server holds it still; unknown when no travel is measured), made at
    // `serverTime` or, `polled`, seen by asking the server after every event read so far.
    void reportMotion(std::optional<QPointF> position, std::uint32_t serverTime, bool polled);
    void pollPointer();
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
    // Plain pointer movements go out at most once per event-loop turn, with one pointer read,
    // whatever the device's rate.
    bool motionQueued_ = false;
    std::uint32_t queuedMotionTime_ = 0;
    // Where the pointer was at the last movement, press or release handed out, and the last
    // server time read. A warp (as `xdotool mousemove` and some remote desktops move the pointer)
    // makes no raw motion: while movements are wanted the server is asked where the pointer is.
    QPointF lastPointer_;
    bool lastReportPolled_ = false; // the last drag handed out was seen by asking the server
    std::uint32_t lastServerTime_ = 0;
    QTimer pointerPoll_;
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
};

} // namespace vl::x11
