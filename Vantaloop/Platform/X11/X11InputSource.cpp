#include "Platform/X11/X11InputSource.h"

#include "Base/Clock.h"
#include "Base/Debug.h"
#include "Platform/X11/X11Grabber.h"
#include "Platform/X11/X11KeyMap.h"
#include "Platform/X11/X11ModifierMap.h"
#include "Platform/X11/X11PointerAxes.h"
#include "Platform/X11/XConnection.h"

#include <xcb/xinput.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace vl::x11 {
namespace {

// Key code carried by keys that have no virtual key code.
constexpr std::uint16_t kUnknownKey = 0xFFFE;
constexpr double kPostedEventLifetime = 1.0;
// How often the pointer is looked at while a button is down and its drags are wanted.
constexpr std::chrono::milliseconds kPointerLookInterval{40};
// How often a right button another program holds is tried for.
constexpr std::chrono::seconds kRightButtonRetryInterval{1};

// The modifiers a shortcut is made of, in the order they are pressed around a posted key.
constexpr std::uint64_t kShortcutFlags[] = {EventFlags::Shift, EventFlags::Control, EventFlags::Option,
                                            EventFlags::Command};

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double fixedToDouble(const xcb_input_fp3232_t& value) {
    return double(value.integral) + double(value.frac) / 4294967296.0;
}

std::optional<std::uint8_t> xKeycodeFor(std::uint16_t virtualKey) {
    const auto evdev = evdevForVirtualKey(virtualKey);
    if (!evdev) return std::nullopt;
    return std::uint8_t(*evdev + kEvdevToXKeycode);
}

} // namespace

struct X11InputSource::RawEvent {
    std::uint16_t type = 0;
    std::uint32_t detail = 0;
    std::uint32_t time = 0;
    std::uint32_t flags = 0;
    std::optional<double> x, y; // the x and y axes a motion reports
};

std::shared_ptr<X11InputSource> X11InputSource::create(const QByteArray& displayName) {
    auto connection = XConnection::open(displayName);
    if (!connection) return nullptr;
    xcb_connection_t* c = connection->get();
    const xcb_query_extension_reply_t* xi = xcb_get_extension_data(c, &xcb_input_id);
    const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(c, &xcb_test_id);
    if (!xi || !xi->present || !xtest || !xtest->present) return nullptr;
    XcbPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 2))
        return nullptr;
    auto grabber = X11Grabber::open(displayName);
    if (!grabber) return nullptr;
    std::shared_ptr<X11InputSource> source(
        new X11InputSource(std::move(connection), std::move(grabber), xi->major_opcode));
    // Heard on the watch's thread, handled on the event loop's.
    source->warpWatch_ = X11WarpWatch::open(displayName, [raw = source.get()](const PointerWarp& warp) {
        std::lock_guard lock(raw->warpsMutex_);
        raw->warps_.push_back(warp);
        if (raw->warps_.size() == 1)
            QMetaObject::invokeMethod(
                raw->connection_.get(), [raw] { raw->runWarps(); }, Qt::QueuedConnection);
    });
    if (!source->warpWatch_)
        Debug::log(QStringLiteral("The X server has no RECORD extension: pointer warps are not seen"));
    return source;
}

X11InputSource::X11InputSource(std::unique_ptr<XConnection> connection, std::unique_ptr<X11Grabber> grabber,
                               std::uint8_t xiOpcode)
    : connection_(std::move(connection)), grabber_(std::move(grabber)), xiOpcode_(xiOpcode) {
    readModifierMap();
    connection_->addEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
    pointerLook_.setInterval(kPointerLookInterval);
    pointerLook_.callOnTimeout([this] { lookAtPointer(); });
    rightButtonRetry_.setInterval(kRightButtonRetryInterval);
    rightButtonRetry_.callOnTimeout([this] { retryRightButton(); });
}

void X11InputSource::readModifierMap() {
    if (auto map = ModifierMap::read(connection_->get())) modifiers_ = std::move(*map);
}

X11InputSource::~X11InputSource() {
    running_ = false;
    warpWatch_.reset();
    grabber_.reset();
}

bool X11InputSource::start(EventMask mask, Sink sink) {
    if (running_ || xcb_connection_has_error(connection_->get())) return false;
    sink_ = std::move(sink);
    mask_ = mask;
    running_ = true;
    devices_.clear();
    syncPressedKeys();
    lastPointer_ = pointerLocation();
    selectRawEvents();
    grabber_->setDecisionsExpected(true);
    return true;
}

void X11InputSource::stop() {
    if (!running_) return;
    running_ = false;
    sink_ = nullptr;
    mask_ = 0;
    selectRawEvents();
    grabber_->setDecisionsExpected(false);
}

bool X11InputSource::changeMask(EventMask mask) {
    if (!running_) return false;
    // The selection and the grab verdicts stay as they are: stopping for the change would drop
    // raw events made meanwhile and hand held-back presses to the application.
    mask_ = mask;
    selectRawEvents(); // motion is selected only while someone wants it
    return true;
}

void X11InputSource::deliverPending() {
    if (!running_) return;
    xcb_connection_t* c = connection_->get();
    // The server sends each event before the reply to any later request: once this reply is
    // in, every event it made before now sits in the connection, ready to be handed out.
    XcbPtr<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    connection_->dispatchPending();
}

bool X11InputSource::isEnabled() const {
    return running_ && !xcb_connection_has_error(connection_->get());
}

bool X11InputSource::claimKey(KeyCombination combination) {
    return grabber_->claimKey(combination);
}
void X11InputSource::releaseKey(KeyCombination combination) {
    grabber_->releaseKey(combination);
}
bool X11InputSource::isKeyAvailable(KeyCombination combination) const {
    return grabber_->isKeyAvailable(combination);
}

bool X11InputSource::claimRightButton() {
    const bool available = grabber_->claimRightButton();
    selectRawEvents(); // a held right press is judged by the movement that follows it
    if (!available) rightButtonRetry_.start();
    return available;
}

void X11InputSource::releaseRightButton() {
    grabber_->releaseRightButton();
    selectRawEvents();
    if (!grabber_->hasRightButtonClaim()) rightButtonRetry_.stop();
}

void X11InputSource::retryRightButton() {
    // No event says when another program lets go of a passive grab: it is tried for.
    if (!grabber_->hasRightButtonClaim()) {
        rightButtonRetry_.stop();
        return;
    }
    if (!grabber_->retryRightButton()) return;
    rightButtonRetry_.stop();
    Debug::log(QStringLiteral("The right mouse button is free again; gestures keep its clicks"));
    selectRawEvents();
}

bool X11InputSource::selectsMotion() const {
    return selectedRawEvents_ & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
}

bool X11InputSource::isRightButtonAvailable() const {
    return grabber_->isRightButtonAvailable();
}

bool X11InputSource::wants(EventType type) const {
    return running_ && (mask_ & eventMaskBit(type));
}

void X11InputSource::selectRawEvents() {
    std::uint32_t bits = 0;
    if (running_) {
        bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
               XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;
        // Movement wakes us only when someone wants it: plain moves always, drags only while
        // their button is held, and a claimed right button's travel only while it is held.
        const bool wanted = wants(EventType::MouseMoved) ||
                            ((buttonsDown_ & 1) && wants(EventType::LeftMouseDragged)) ||
                            ((buttonsDown_ & 2) &&
                             (wants(EventType::RightMouseDragged) || grabber_->hasRightButtonClaim())) ||
                            ((buttonsDown_ & 4) && wants(EventType::OtherMouseDragged));
        if (wanted) bits |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    }
    // Plain moves need no look: warps are heard, the rest makes raw events.
    if ((bits & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) && buttonsDown_ != 0) {
        if (!pointerLook_.isActive()) pointerLook_.start();
    } else {
        pointerLook_.stop();
    }
    if (bits == selectedRawEvents_) return;
    // A warp by an offset is counted from here.
    if ((bits & ~selectedRawEvents_) & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) lastPointer_ = pointerLocation();
    selectedRawEvents_ = bits;
    // Raw events are selected on every device (the masters are silent while a grab freezes
    // them); the device copies are told apart when they arrive.
    struct {
        xcb_input_event_mask_t header;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL, 1}, bits};
    // Waited for, so that input made after a start is known to be seen.
    XcbPtr<xcb_generic_error_t> error(xcb_request_check(
        connection_->get(),
        xcb_input_xi_select_events_checked(connection_->get(), connection_->root(), 1, &mask.header)));
    // Events read while waiting sit in the connection's queue; read them from the loop.
    QMetaObject::invokeMethod(connection_.get(), &XConnection::dispatchPending, Qt::QueuedConnection);
}

void X11InputSource::syncPressedKeys() {
    xcb_connection_t* c = connection_->get();
    XcbPtr<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    keysDown_.reset();
    if (keymap)
        for (int code = 0; code < 256; ++code)
            keysDown_[code] = (keymap->keys[code / 8] >> (code % 8)) & 1;
    XcbPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root()), nullptr));
    capsLock_ = pointer && (pointer->mask & XCB_MOD_MASK_LOCK);
    buttonsDown_ = 0;
    if (pointer) {
        if (pointer->mask & XCB_BUTTON_MASK_1) buttonsDown_ |= 1;
        if (pointer->mask & XCB_BUTTON_MASK_3) buttonsDown_ |= 2;
        if (pointer->mask & XCB_BUTTON_MASK_2) buttonsDown_ |= 4;
    }
}

const X11InputSource::DeviceAxes& X11InputSource::deviceAxes(std::uint16_t deviceId) {
    const auto known = devices_.find(deviceId);
    if (known != devices_.end()) return known->second;
    xcb_connection_t* c = connection_->get();
    XcbPtr<xcb_input_xi_query_device_reply_t> reply(
        xcb_input_xi_query_device_reply(c, xcb_input_xi_query_device(c, deviceId), nullptr));
    DeviceAxes axes;
    XcbPtr<xcb_get_geometry_reply_t> root(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, connection_->root()), nullptr));
    const double screenWidth = root ? root->width : 0;
    const double screenHeight = root ? root->height : 0;
    if (reply) {
        for (auto info = xcb_input_xi_query_device_infos_iterator(reply.get()); info.rem;
             xcb_input_xi_device_info_next(&info)) {
            for (auto cls = xcb_input_xi_device_info_classes_iterator(info.data); cls.rem;
                 xcb_input_device_class_next(&cls)) {
                if (cls.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) {
                    const auto* valuator = reinterpret_cast<const xcb_input_valuator_class_t*>(cls.data);
                    if (valuator->number < 2 && valuator->mode == XCB_INPUT_VALUATOR_MODE_ABSOLUTE) {
                        PointerAxes& pointer = axes.pointer;
                        pointer.absolute = true;
                        const double min = fixedToDouble(valuator->min), max = fixedToDouble(valuator->max);
                        (valuator->number == 0 ? pointer.minX : pointer.minY) = min;
                        (valuator->number == 0 ? pointer.pixelsX : pointer.pixelsY) =
                            pixelsPerUnit(true, min, max, valuator->number == 0 ? screenWidth : screenHeight);
                    }
                } else if (cls.data->type == XCB_INPUT_DEVICE_CLASS_TYPE_SCROLL) {
                    const auto* scroll = reinterpret_cast<const xcb_input_scroll_class_t*>(cls.data);
                    const double increment = fixedToDouble(scroll->increment);
                    if (increment != 0)
                        axes.scroll.push_back({scroll->number,
                                               scroll->scroll_type == XCB_INPUT_SCROLL_TYPE_VERTICAL,
                                               increment});
                }
            }
        }
    }
    return devices_.emplace(deviceId, std::move(axes)).first->second;
}

std::uint64_t X11InputSource::currentFlags() const {
    // Caps Lock counts by its toggled state, not by the key being held.
    return (capsLock_ ? EventFlags::AlphaShift : 0) |
           (modifiers_.flagsOf(keysDown_) & ~EventFlags::AlphaShift);
}

std::optional<std::uint64_t> X11InputSource::heldModifierFlags() const {
    xcb_connection_t* c = connection_->get();
    XcbPtr<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr));
    if (!keymap) return std::nullopt;
    std::bitset<256> down;
    for (int code = 0; code < 256; ++code)
        down[std::size_t(code)] = (keymap->keys[code / 8] >> (code % 8)) & 1;
    return modifiers_.flagsOf(down) & ~EventFlags::AlphaShift;
}

std::optional<QPointF> X11InputSource::queryPointer() const {
    xcb_connection_t* c = connection_->get();
    XcbPtr<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, connection_->root()), nullptr));
    if (!pointer) return std::nullopt;
    return QPointF(pointer->root_x, pointer->root_y);
}

QPointF X11InputSource::pointerLocation() const {
    return queryPointer().value_or(QPointF());
}

void X11InputSource::handleEvent(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        const auto& mapping = reinterpret_cast<const xcb_mapping_notify_event_t&>(event);
        if (mapping.request != XCB_MAPPING_POINTER) {
            // Keys remapped or modifiers moved: read them as the keyboard now maps them.
            readModifierMap();
            grabber_->regrabAll();
        }
        return;
    }
    if (type != XCB_GE_GENERIC || !running_) return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    if (generic.extension != xiOpcode_) return;
    auto* raw =
        reinterpret_cast<xcb_input_raw_button_press_event_t*>(const_cast<xcb_generic_event_t*>(&event));
    // Each event comes once from the device that produced it and once more from its master.
    if (raw->deviceid != raw->sourceid) return;

    RawEvent parsed{raw->event_type, raw->detail, raw->time, raw->flags, std::nullopt, std::nullopt};
    lastServerTime_ = raw->time;
    switch (raw->event_type) {
    case XCB_INPUT_RAW_KEY_PRESS:
        handleKey(parsed, true);
        break;
    case XCB_INPUT_RAW_KEY_RELEASE:
        handleKey(parsed, false);
        break;
    case XCB_INPUT_RAW_BUTTON_PRESS:
        handleButton(parsed, true);
        break;
    case XCB_INPUT_RAW_BUTTON_RELEASE:
        handleButton(parsed, false);
        break;
    case XCB_INPUT_RAW_MOTION: {
        const std::uint32_t* valuatorMask = xcb_input_raw_button_press_valuator_mask(raw);
        const xcb_input_fp3232_t* values = xcb_input_raw_button_press_axisvalues(raw);
        const DeviceAxes& device = deviceAxes(raw->sourceid);
        std::optional<double> axes[2];
        double stepsX = 0, stepsY = 0;
        int index = 0;
        for (int axis = 0; axis < 32 * raw->valuators_len; ++axis) {
            if (!(valuatorMask[axis / 32] & (1u << (axis % 32)))) continue;
            const double value = fixedToDouble(values[index++]);
            if (axis < 2) axes[axis] = value;
            for (const auto& scroll : device.scroll) {
                // Positive values scroll down and right; the domain counts up as positive.
                if (scroll.number == axis && scroll.vertical)
                    stepsY -= value / scroll.increment;
                else if (scroll.number == axis)
                    stepsX += value / scroll.increment;
            }
        }
        if (stepsX != 0 || stepsY != 0) handleScroll(stepsX, stepsY, raw->time);
        if (!axes[0] && !axes[1]) break;
        parsed.x = axes[0];
        parsed.y = axes[1];
        handleMotion(parsed, device.pointer);
        break;
    }
    default:
        break;
    }
}

void X11InputSource::handleKey(const RawEvent& raw, bool press) {
    if (raw.detail > 255) return;
    const auto keycode = std::uint8_t(raw.detail);
    const std::uint16_t virtualKey = virtualKeyForEvdev(keycode - kEvdevToXKeycode).value_or(kUnknownKey);
    const bool wasDown = keysDown_[keycode];
    keysDown_[keycode] = press;
    const bool posted = takePosted(true, keycode, press);

    InputEvent event;
    event.keyCode = virtualKey;
    bool swallowed = false;
    if (const ModifierMap::Key& modifier = modifiers_.key(keycode); modifier.isModifier) {
        // A held modifier repeats nothing; Caps Lock reports its toggles. A level shift (AltGr)
        // sets none of our flags: it is neither a modifier change nor a key press here.
        const bool changes = press ? !wasDown : wasDown;
        const std::uint64_t flag = modifier.flag;
        if (flag && changes && !(flag == EventFlags::AlphaShift && !press)) {
            if (flag == EventFlags::AlphaShift) capsLock_ = !capsLock_;
            event.type = EventType::FlagsChanged;
            event.keyCode = modifier.virtualKey;
            event.flags = currentFlags();
            swallowed = deliver(event, raw.time, posted);
        }
    } else {
        event.type = press ? EventType::KeyDown : EventType::KeyUp;
        event.flags = currentFlags();
        event.isAutorepeat = press && wasDown;
        swallowed = deliver(event, raw.time, posted);
    }
    if (press && grabber_->hasKeyClaims()) grabber_->keyPressDecided(keycode, raw.time, swallowed);
}

void X11InputSource::handleButton(const RawEvent& raw, bool press) {
    const bool emulated = raw.flags & XCB_INPUT_POINTER_EVENT_FLAGS_POINTER_EMULATED;
    const std::uint32_t button = raw.detail;
    if (button == 0 || button > 255) return;
    runWarpsBefore(raw.time);
    const bool posted = takePosted(false, std::uint8_t(button), press);
    InputEvent event;
    event.flags = currentFlags();
    if (button >= 4 && button <= 7) {
        // Wheel buttons made up from a device's scroll axes are counted from the axes.
        if (!press || emulated) return;
        event.type = EventType::ScrollWheel;
        event.scrollDeltaY = button == 4 ? 1 : button == 5 ? -1 : 0;
        event.scrollDeltaX = button == 6 ? -1 : button == 7 ? 1 : 0;
    } else {
        const std::uint8_t bit = button == 1 ? 1 : button == 3 ? 2 : 4;
        if (press)
            buttonsDown_ |= bit;
        else
            buttonsDown_ &= std::uint8_t(~bit);
        selectRawEvents(); // a held button may make its drags wanted
        if (button == 1) {
            event.type = press ? EventType::LeftMouseDown : EventType::LeftMouseUp;
            event.button = MouseButton::Left;
        } else if (button == 3) {
            event.type = press ? EventType::RightMouseDown : EventType::RightMouseUp;
            event.button = MouseButton::Right;
        } else {
            event.type = press ? EventType::OtherMouseDown : EventType::OtherMouseUp;
            // X numbers back and forward 8 and 9; the domain numbers them 3 and 4.
            event.button = button == 2 ? MouseButton::Middle : int(button) - 5;
        }
    }
    if (wants(event.type) || button == 3) {
        event.location = pointerLocation();
        lastPointer_ = event.location; // a right press's travel is counted from here
    }
    if (button == 3 && !press) {
        event.rightPressPassedOn =
            !grabber_->hasRightButtonClaim() ||
            grabber_->settleRightRelease(rightPressTime_, rightPressSwallowed_, rightTravel_);
    }
    const bool swallowed = deliver(event, raw.time, posted);
    if (button == 3 && press) {
        rightPressTime_ = raw.time;
        rightPressSwallowed_ = swallowed;
        rightTravel_ = 0;
        if (grabber_->hasRightButtonClaim()) grabber_->rightPressDecided(raw.time, swallowed);
    }
}

void X11InputSource::handleMotion(const RawEvent& raw, const PointerAxes& axes) {
    // Travel is measured only while the right button is held, between the places the server
    // gives (raw values may be movements or positions, in device units): while it holds the
    // pointer still for the press's verdict, from what the device reported.
    std::optional<QPointF> position;
    if (buttonsDown_ & 2)
        position = grabber_->rightPressHeld(rightPressTime_)
                       ? pointerAfterRawMotion(axes, lastPointer_, raw.x, raw.y)
                       : queryPointer();
    reportMotion(position, raw.time, Seen::raw);
}

void X11InputSource::lookAtPointer() {
    if (!running_ || buttonsDown_ == 0 || ((buttonsDown_ & 2) && grabber_->rightPressHeld(rightPressTime_)))
        return;
    const auto position = queryPointer();
    if (!position || *position == lastPointer_) return;
    reportMotion(position, lastServerTime_, Seen::look);
}

void X11InputSource::runWarps() {
    // Raw events the server made before the warps were sent first: they go first.
    connection_->dispatchPending();
    runWarpsBefore(0);
}

void X11InputSource::runWarpsBefore(std::uint32_t serverTime) {
    for (;;) {
        PointerWarp warp;
        {
            std::lock_guard lock(warpsMutex_);
            if (warps_.empty()) return;
            if (serverTime != 0 && std::int32_t(serverTime - warps_.front().serverTime) <= 0) return;
            warp = warps_.front();
            warps_.pop_front();
        }
        handleWarp(warp);
    }
}

void X11InputSource::handleWarp(const PointerWarp& warp) {
    if (!running_ || !selectsMotion()) return;
    std::optional<QPointF> target;
    xcb_connection_t* c = connection_->get();
    if (warp.source != XCB_NONE) {
        // Made only if the pointer was in that window: the server says whether it went.
    } else if (warp.destination == connection_->root()) {
        target = QPointF(warp.x, warp.y);
    } else if (warp.destination == XCB_NONE) {
        target = lastPointer_ + QPointF(warp.x, warp.y);
    } else {
        XcbPtr<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, warp.destination, connection_->root(), warp.x, warp.y), nullptr));
        if (at) target = QPointF(at->dst_x, at->dst_y);
    }
    if (target) {
        // The server keeps the pointer on the screen.
        const xcb_screen_t* screen = connection_->screen();
        target = QPointF(std::clamp(target->x(), 0.0, double(screen->width_in_pixels - 1)),
                         std::clamp(target->y(), 0.0, double(screen->height_in_pixels - 1)));
    } else if ((buttonsDown_ & 2) && grabber_->rightPressHeld(rightPressTime_)) {
        return; // held still by the grab: the server cannot say either
    } else {
        target = queryPointer();
        if (!target) return;
    }
    if (*target == lastPointer_) return;
    reportMotion(target, warp.serverTime, Seen::warp);
}

void X11InputSource::reportMotion(std::optional<QPointF> position, std::uint32_t serverTime, Seen seen) {
    const bool held = (buttonsDown_ & 2) && grabber_->rightPressHeld(rightPressTime_);
    const QPointF previous = lastPointer_;
    if (position) {
        const double travel = (*position - previous).manhattanLength();
        lastPointer_ = *position;
        if (seen != Seen::look && grabber_->rightPressPending()) grabber_->pointerMoved(travel, serverTime);
        if ((buttonsDown_ & 2) && (seen == Seen::look || std::int32_t(serverTime - rightPressTime_) > 0))
            rightTravel_ += travel;
    }
    InputEvent event;
    event.type = (buttonsDown_ & 1)   ? EventType::LeftMouseDragged
                 : (buttonsDown_ & 2) ? EventType::RightMouseDragged
                 : (buttonsDown_ & 4) ? EventType::OtherMouseDragged
                                      : EventType::MouseMoved;
    if (!wants(event.type)) return;
    if (event.type == EventType::MouseMoved) {
        queuedMotionTime_ = serverTime;
        queuedWarpTarget_ = seen == Seen::warp ? position : std::nullopt;
        if (std::exchange(motionQueued_, true)) return;
        QMetaObject::invokeMethod(
            connection_.get(), [this] { deliverQueuedMotion(); }, Qt::QueuedConnection);
        return;
    }
    event.flags = currentFlags();
    // An estimate made while the server holds the pointer is not handed out as its place; the
    // place a warp asked for is where the server puts it.
    event.location = position && (!held || seen == Seen::warp) ? *position : pointerLocation();
    // The raw event of a movement the last look at the pointer already handed out.
    const bool handedOut = seen == Seen::raw && lastReportLooked_ && event.location == previous;
    lastReportLooked_ = seen == Seen::look;
    if (handedOut) return;
    if (!held) lastPointer_ = event.location;
    if (event.type == EventType::RightMouseDragged)
        event.rightPressPassedOn = grabber_->rightPressReplayed(rightPressTime_);
    deliver(event, serverTime, false);
}

void X11InputSource::deliverQueuedMotion() {
    motionQueued_ = false;
    InputEvent event;
    event.type = EventType::MouseMoved;
    if (!wants(event.type) || buttonsDown_ != 0) return;
    event.flags = currentFlags();
    event.location = std::exchange(queuedWarpTarget_, std::nullopt).value_or(pointerLocation());
    lastPointer_ = event.location;
    deliver(event, queuedMotionTime_, false);
}

void X11InputSource::handleScroll(double stepsX, double stepsY, std::uint32_t serverTime) {
    InputEvent event;
    event.type = EventType::ScrollWheel;
    if (!wants(event.type)) return;
    event.scrollDeltaX = stepsX;
    event.scrollDeltaY = stepsY;
    event.flags = currentFlags();
    event.location = pointerLocation();
    deliver(event, serverTime, false);
}

bool X11InputSource::deliver(InputEvent& event, std::uint32_t serverTime, bool wasPosted) {
    if (!wants(event.type)) return false;
    event.timestamp = Clock::shared().now();
    event.serverTime = serverTime;
    event.synthetic = wasPosted;
    // Copied: the program may stop the source while handling the event.
    const Sink sink = sink_;
    return sink(event);
}

bool X11InputSource::takePosted(bool isKey, std::uint8_t detail, bool press) {
    const double now = steadySeconds();
    while (!posted_.empty() && posted_.front().expires < now)
        posted_.pop_front();
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (it->isKey == isKey && it->detail == detail && it->press == press) {
            posted_.erase(it);
            return true;
        }
    }
    return false;
}

void X11InputSource::fakeInput(std::uint8_t type, std::uint8_t detail, std::int16_t x, std::int16_t y) {
    const bool isKey = type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE;
    const bool press = type == XCB_KEY_PRESS || type == XCB_BUTTON_PRESS;
    if (type != XCB_MOTION_NOTIFY)
        posted_.push_back({isKey, detail, press, steadySeconds() + kPostedEventLifetime});
    xcb_test_fake_input(connection_->get(), type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? connection_->root() : xcb_window_t(XCB_NONE), x, y, 0);
}

void X11InputSource::post(const InputEvent& event) {
    switch (event.type) {
    case EventType::KeyDown:
    case EventType::KeyUp: {
        const auto keycode = xKeycodeFor(event.keyCode);
        if (!keycode) return;
        const bool press = event.type == EventType::KeyDown;
        // Modifiers the event names but the user does not hold are pressed around the key.
        std::vector<std::uint8_t> added;
        for (const std::uint64_t flag : kShortcutFlags)
            if ((event.flags & flag) && !(currentFlags() & flag))
                if (const std::uint8_t modifierKey = modifiers_.keycodeFor(flag))
                    added.push_back(modifierKey);
        if (press) {
            for (const std::uint8_t m : added)
                fakeInput(XCB_KEY_PRESS, m);
            fakeInput(XCB_KEY_PRESS, *keycode);
            for (auto it = added.rbegin(); it != added.rend(); ++it)
                fakeInput(XCB_KEY_RELEASE, *it);
        } else {
            fakeInput(XCB_KEY_RELEASE, *keycode);
        }
        break;
    }
    case EventType::FlagsChanged: {
        const std::uint8_t keycode = modifiers_.keycodeForVirtualKey(event.keyCode);
        const std::uint64_t flag = modifierFlagForVirtualKey(event.keyCode);
        if (!keycode || !flag) return;
        fakeInput((event.flags & flag) ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode);
        break;
    }
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp: {
        const bool press = event.type == EventType::LeftMouseDown ||
                           event.type == EventType::RightMouseDown || event.type == EventType::OtherMouseDown;
        const std::uint8_t button = event.type <= EventType::LeftMouseUp    ? 1
                                    : event.type <= EventType::RightMouseUp ? 3
                                    : event.button <= MouseButton::Middle   ? 2
                                                                            : std::uint8_t(event.button + 5);
        fakeInput(XCB_MOTION_NOTIFY, 0, std::int16_t(event.location.x()), std::int16_t(event.location.y()));
        fakeInput(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button);
        break;
    }
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
        fakeInput(XCB_MOTION_NOTIFY, 0, std::int16_t(event.location.x()), std::int16_t(event.location.y()));
        break;
    case EventType::ScrollWheel: {
        const std::uint8_t button = event.scrollDeltaY > 0   ? 4
                                    : event.scrollDeltaY < 0 ? 5
                                    : event.scrollDeltaX < 0 ? 6
                                                             : 7;
        const int lines = std::max(
            1, int(std::lround(std::max(std::fabs(event.scrollDeltaY), std::fabs(event.scrollDeltaX)))));
        for (int i = 0; i < lines; ++i) {
            fakeInput(XCB_BUTTON_PRESS, button);
            fakeInput(XCB_BUTTON_RELEASE, button);
        }
        break;
    }
    default:
        return;
    }
    connection_->flush();
}

} // namespace vl::x11
