#pragma once

#include <QPointF>

#include <cstdint>

namespace vl {

// Event types keep the desktop-independent numbering the features are written against;
// an event mask has bit n set for type n.
enum class EventType : std::uint32_t {
    Null = 0,
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    // Notifications that the tap stopped delivering; never part of a mask.
    TapDisabledByTimeout = 0xFFFFFFFE,
    TapDisabledByUserInput = 0xFFFFFFFF,
};

using EventMask = std::uint64_t;

constexpr EventMask eventMaskBit(EventType type) {
    return std::uint32_t(type) < 64 ? EventMask(1) << std::uint32_t(type) : 0;
}

constexpr bool isKeyboardEventType(EventType type) {
    return type == EventType::KeyDown || type == EventType::KeyUp || type == EventType::FlagsChanged;
}

// Modifier bits of an event's flags.
namespace EventFlags {
inline constexpr std::uint64_t AlphaShift = 0x10000; // Caps Lock
inline constexpr std::uint64_t Shift = 0x20000;
inline constexpr std::uint64_t Control = 0x40000;
inline constexpr std::uint64_t Option = 0x80000;   // Alt
inline constexpr std::uint64_t Command = 0x100000; // Super
inline constexpr std::uint64_t NumericPad = 0x200000;
// The bits a shortcut is made of.
inline constexpr std::uint64_t ShortcutModifiers = Shift | Control | Option | Command;
} // namespace EventFlags

// Virtual key codes of the modifier keys (the other keys are named in Input/Keyboard.h).
namespace ModifierKey {
inline constexpr std::uint16_t RightCommand = 54;
inline constexpr std::uint16_t Command = 55;
inline constexpr std::uint16_t Shift = 56;
inline constexpr std::uint16_t CapsLock = 57;
inline constexpr std::uint16_t Option = 58;
inline constexpr std::uint16_t Control = 59;
inline constexpr std::uint16_t RightShift = 60;
inline constexpr std::uint16_t RightOption = 61;
inline constexpr std::uint16_t RightControl = 62;
inline constexpr std::uint16_t Function = 63;
} // namespace ModifierKey

// Mouse button numbers as events carry them.
namespace MouseButton {
inline constexpr int Left = 0;
inline constexpr int Right = 1;
inline constexpr int Middle = 2;
} // namespace MouseButton

// One keyboard or mouse event as the tap hands it to listeners.
struct InputEvent {
    EventType type = EventType::Null;
    std::uint16_t keyCode = 0; // virtual key code (keyboard events)
    std::uint64_t flags = 0;   // modifier bits held (for flags-changed: after the change)
    bool isAutorepeat = false; // key held down
    QPointF location;          // pointer, global coordinates, top-left origin, y downwards
    int button = MouseButton::Left;
    double scrollDeltaX = 0;      // lines; positive = right
    double scrollDeltaY = 0;      // lines; positive = up (away from the user)
    double timestamp = 0;         // seconds, Clock::shared().now() at arrival
    std::uint32_t serverTime = 0; // the desktop's own time stamp (milliseconds), 0 when unknown
    bool synthetic = false;       // posted by this program itself
    // Right drags and the release: the desktop already gave the swallowed right press back to
    // the application (released before a stroke formed, or held still too long). The
    // application has the button: the event is no gesture and no click is to be re-posted.
    bool rightPressPassedOn = false;
};

} // namespace vl
