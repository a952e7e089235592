/*
 * Drives a live X desktop from a test and observes what it delivers. Injector fakes input through
 * XTest, while TestClient owns a window that records the key and button events reaching it. A test
 * injects something and then waits with pumpUntil or TestClient::waitFor, which keep the Qt loop
 * turning so that the input source under test can read its events meanwhile. Injector and
 * TestClient hold separate X connections, closed in their destructors, so neither can be copied.
 */
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointF>
#include <QScreen>

#include "support/Wait.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

namespace vl::test {

// X key codes by position (evdev + 8).
inline constexpr std::uint8_t kXKeyJ = 36 + 8;
inline constexpr std::uint8_t kXKeyK = 37 + 8;
inline constexpr std::uint8_t kXSuperL = 125 + 8;
inline constexpr std::uint8_t kXShiftL = 42 + 8;
inline constexpr std::uint8_t kXControlL = 29 + 8;
inline constexpr std::uint8_t kXAltL = 56 + 8;

// Runs the Qt loop (the input source reads there) until the condition holds or time runs out.
inline bool pumpUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
    return waitUntil(done, timeoutMs);
}

// The condition never holds, so this runs for the full time. It suits checks that something does
// not happen, where there is no event to wait for.
inline void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
}

// A point in Qt's points (a widget's mapToGlobal) in the desktop's pixels, which XTest takes: on
// a scaled desktop (Xft.dpi 192) a screen keeps its origin and the offsets within it double.
inline QPoint toDesktopPixels(const QPoint& points) {
    const QScreen* screen = QGuiApplication::screenAt(points);
    // A point that lies on no screen, such as in a gap between monitors, is converted with the
    // primary screen's origin and ratio.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return points;
    const QPoint origin = screen->geometry().topLeft();
    // With an origin of (1920, 0) and a ratio of 2, the point (2020, 50) has the offset (100, 50),
    // which doubles to (200, 100) and gives (2120, 100). Scaling the whole point instead would
    // move the screen's origin too.
    return origin + ((points - origin) * screen->devicePixelRatio());
}

// Injects input the way a user would, through XTest on a connection of its own.
class Injector {
public:
    Injector() : c_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Injector() { xcb_disconnect(c_); }
    Injector(const Injector&) = delete;
    Injector& operator=(const Injector&) = delete;

    void key(std::uint8_t keycode, bool press) { send(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode); }
    void tap(std::uint8_t keycode) {
        key(keycode, true);
        key(keycode, false);
    }
    void button(std::uint8_t number, bool press) {
        send(press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, number);
    }
    void moveTo(int x, int y) {
        // For motion, a detail of 0 means an absolute position on the given root window; moveBy
        // passes 1, which makes the same two fields an offset. Both are cut to 16 bits, the width
        // the protocol carries.
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, std::int16_t(x),
                            std::int16_t(y), 0);
        sync();
    }
    // As `xdotool mousemove` and many remote desktops move the pointer: a warp, which makes no
    // raw motion.
    void warpTo(int x, int y) {
        xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
        sync();
    }
    void moveBy(int dx, int dy) {
        xcb_test_fake_input(c_, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, std::int16_t(dx),
                            std::int16_t(dy), 0);
        sync();
    }

private:
    void send(std::uint8_t type, std::uint8_t detail) {
        xcb_test_fake_input(c_, type, detail, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        sync();
    }
    // The server answers a connection's requests in order, so once this reply is here, the fake
    // input sent before it has been processed. Waiting for the reply also flushes the request
    // buffer, without which the input could sit unsent. The reply is allocated by xcb and freed
    // here.
    void sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

    xcb_connection_t* c_;
    xcb_window_t root_;
};

// A small focused application window that logs the key and button events it receives.
class TestClient {
public:
    struct Received {
        std::uint8_t type; // XCB_KEY_PRESS ...
        std::uint8_t detail;
    };

    TestClient() : c_(xcb_connect(nullptr, nullptr)) {
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        // The values must follow the order of the bits in the mask below: back pixel first, then
        // event mask. Structure and focus events are selected because poll() sets mapped_ and
        // focused_ from them.
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                            XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                            XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, kX, kY, kSize, kSize, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        const char title[] = "input test client";
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            sizeof title - 1, title);
        xcb_map_window(c_, window_);
        xcb_flush(c_);
        // X refuses the input focus to a window that is not viewable yet, so the map notice is
        // awaited before focus().
        waitFor([this] { return mapped_; }, 3000);
        focus();
    }
    ~TestClient() { xcb_disconnect(c_); }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    xcb_connection_t* connection() const { return c_; }
    xcb_window_t window() const { return window_; }
    // A point inside the window, in root coordinates (the window manager may have moved it).
    std::pair<int, int> centre() {
        auto* reply = xcb_translate_coordinates_reply(
            c_,
            xcb_translate_coordinates(c_, window_, xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root,
                                      kSize / 2, kSize / 2),
            nullptr);
        // Without a reply the position asked for at creation is used: 300 + 200 / 2 = 400 on both
        // axes.
        std::pair<int, int> point{reply ? reply->dst_x : kX + kSize / 2,
                                  reply ? reply->dst_y : kY + kSize / 2};
        std::free(reply);
        return point;
    }

    QPointF pointer() {
        auto* reply = xcb_query_pointer_reply(c_, xcb_query_pointer(c_, window_), nullptr);
        const QPointF point = reply ? QPointF(reply->root_x, reply->root_y) : QPointF();
        std::free(reply);
        return point;
    }

    void focus() {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        xcb_flush(c_);
        waitFor([this] { return focused_; }, 2000);
    }
    bool isFocused() const { return focused_; }

    // Reads what has arrived so far.
    void poll() {
        while (auto* event = xcb_poll_for_event(c_)) {
            // The top bit marks events made with SendEvent; masking it off lets them count like
            // the others.
            const std::uint8_t type = event->response_type & 0x7f;
            // Key press, key release, button press and button release are the consecutive types 2
            // to 5 and share one layout, so the last branch can read `detail` of all four through
            // the key event struct.
            if (type == XCB_MAP_NOTIFY)
                mapped_ = true;
            else if (type == XCB_FOCUS_IN)
                focused_ = true;
            else if (type == XCB_FOCUS_OUT)
                focused_ = false;
            else if (type >= XCB_KEY_PRESS && type <= XCB_BUTTON_RELEASE)
                received_.push_back({type, reinterpret_cast<xcb_key_press_event_t*>(event)->detail});
            std::free(event);
        }
    }
    const std::vector<Received>& received() {
        poll();
        return received_;
    }
    int count(std::uint8_t type, std::uint8_t detail) {
        int n = 0;
        for (const auto& r : received())
            if (r.type == type && r.detail == detail) ++n;
        return n;
    }
    void clear() {
        // Events that have already arrived are read first, so they are dropped too and cannot turn
        // up in a later count().
        poll();
        received_.clear();
    }
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 2000) {
        return pumpUntil(
            [&] {
                // Polling before the check lets a condition read mapped_, focused_ or received_
                // directly and still see fresh state.
                poll();
                return done();
            },
            timeoutMs);
    }

private:
    static constexpr int kX = 300, kY = 300, kSize = 200;
    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
    bool mapped_ = false;
    bool focused_ = false;
    std::vector<Received> received_;
};

} // namespace vl::test
