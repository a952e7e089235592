#pragma once

#include <QByteArray>

#include <xcb/record.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace vl::x11 {

// A pointer warp (WarpPointer) asked by any client, as `xdotool mousemove` and some remote
// desktops move the pointer: the server makes no raw motion for it, and while a grab freezes the
// pointer it holds the move back, so no query says where the pointer went until it is let go.
// The request itself is heard at once.
struct PointerWarp {
    xcb_window_t source = XCB_NONE;      // the warp happens only while the pointer is in it
    xcb_window_t destination = XCB_NONE; // none: the offset is relative to the pointer
    std::int16_t x = 0, y = 0;           // in the destination window, or the offset
    std::uint32_t serverTime = 0;
};

// Hears every client's WarpPointer requests through the RECORD extension, on a thread that
// sleeps in a read on a connection of its own; each warp is handed to `heard` on that thread.
// Costs nothing while nobody warps.
class X11WarpWatch {
public:
    // nullptr where the server has no RECORD extension.
    static std::unique_ptr<X11WarpWatch> open(const QByteArray& displayName,
                                              std::function<void(const PointerWarp&)> heard);
    ~X11WarpWatch();
    X11WarpWatch(const X11WarpWatch&) = delete;
    X11WarpWatch& operator=(const X11WarpWatch&) = delete;

private:
    X11WarpWatch(xcb_connection_t* control, xcb_connection_t* data, xcb_record_context_t context,
                 std::function<void(const PointerWarp&)> heard);
    void run();
    void read(const xcb_record_enable_context_reply_t& reply);

    xcb_connection_t* control_;
    xcb_connection_t* data_;
    xcb_record_context_t context_;
    std::function<void(const PointerWarp&)> heard_;
    std::thread thread_;
};

} // namespace vl::x11
