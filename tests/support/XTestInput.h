#pragma once
// Real input for desktop tests that drive the app as a separate process: keys and clicks sent
// with XTest, so they come from the X server as a user's do.
#include "Platform/X11/XConnection.h"
#include "support/RunningApp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPoint>
#include <QRect>

#include <xcb/xtest.h>

#include <cstdint>
#include <initializer_list>
#include <iterator>

namespace vl::test {

// Lets the desktop and the app catch up (longer when the app runs under a slow tool).
inline void settleFor(int ms) {
    QElapsedTimer wait;
    wait.start();
    const int scaled = scaledWait(ms);
    while (wait.elapsed() < scaled)
        QCoreApplication::processEvents();
}

// The keys held together, released in reverse order.
inline void press(x11::XConnection& x, std::initializer_list<uint8_t> keys) {
    for (uint8_t key : keys)
        xcb_test_fake_input(x.get(), XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
        xcb_test_fake_input(x.get(), XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
    settleFor(60);
}
inline void press(x11::XConnection& x, uint8_t key) {
    press(x, {key});
}

inline void click(x11::XConnection& x, QPoint at, uint8_t button) {
    xcb_test_fake_input(x.get(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, x.root(), int16_t(at.x()),
                        int16_t(at.y()), 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x.get(), XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    x.flush();
}

// The root window's size in the desktop's pixels.
inline QRect rootRect(x11::XConnection& x) {
    x11::XcbPtr<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), x.root()), nullptr));
    return geometry ? QRect(0, 0, geometry->width, geometry->height) : QRect();
}

// Whether another client holds the keyboard or the pointer, as an open menu does: a grab tried
// here, and let go at once.
inline bool keyboardHeld(x11::XConnection& x) {
    x11::XcbPtr<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(
        x.get(),
        xcb_grab_keyboard(x.get(), 0, x.root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
        nullptr));
    xcb_ungrab_keyboard(x.get(), XCB_CURRENT_TIME);
    x.flush();
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}
inline bool pointerHeld(x11::XConnection& x) {
    x11::XcbPtr<xcb_grab_pointer_reply_t> reply(
        xcb_grab_pointer_reply(x.get(),
                               xcb_grab_pointer(x.get(), 0, x.root(), 0, XCB_GRAB_MODE_ASYNC,
                                                XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME),
                               nullptr));
    xcb_ungrab_pointer(x.get(), XCB_CURRENT_TIME);
    x.flush();
    return reply && reply->status == XCB_GRAB_STATUS_ALREADY_GRABBED;
}

} // namespace vl::test
