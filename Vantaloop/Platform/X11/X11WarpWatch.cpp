/*
 * Hears one kind of core request from other programs and turns each into a PointerWarp. open()
 * creates a recording context on a control connection and gives it, with a second connection, to
 * the object, whose thread enables the context and then blocks on the stream of replies. read()
 * walks the raw requests in each reply and calls heard_. Two connections are needed because the
 * data one stays busy with that stream, so the order to stop has to go over the control one.
 */
#include "Platform/X11/X11WarpWatch.h"

#include "Platform/X11/XConnection.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace vl::x11 {
namespace {

constexpr std::uint8_t kWarpPointer = 41; // the core request's opcode
constexpr std::size_t kWarpPointerLength = 24;
// What a recorded element tells: it came from a client, or the recording ended.
constexpr std::uint8_t kFromClient = 1;
constexpr std::uint8_t kEndOfData = 5;

// Copies the bytes out, since they need not be aligned for T, and swaps them when the recorded
// client has the other byte order: 0x0600 from such a client becomes 6.
template <typename T> T fieldAt(const std::uint8_t* bytes, std::size_t offset, bool swapped) {
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    if (!swapped) return value;
    if constexpr (sizeof(T) == 2) return T(__builtin_bswap16(std::uint16_t(value)));
    if constexpr (sizeof(T) == 4) return T(__builtin_bswap32(std::uint32_t(value)));
    return value;
}

} // namespace

std::unique_ptr<X11WarpWatch> X11WarpWatch::open(const QByteArray& displayName,
                                                 std::function<void(const PointerWarp&)> heard) {
    const auto [control, controlScreen] = XConnection::connectBare(displayName);
    if (!control) return nullptr;
    const auto [data, dataScreen] = XConnection::connectBare(displayName);
    if (!data) {
        xcb_disconnect(control);
        return nullptr;
    }
    const xcb_query_extension_reply_t* record = xcb_get_extension_data(control, &xcb_record_id);
    if (record && record->present) {
        XcbPtr<xcb_record_query_version_reply_t> version(
            xcb_record_query_version_reply(control, xcb_record_query_version(control, 1, 13), nullptr));
        const xcb_record_context_t context = xcb_generate_id(control);
        xcb_record_range_t range{};
        range.core_requests.first = kWarpPointer;
        range.core_requests.last = kWarpPointer;
        const xcb_record_client_spec_t clients = XCB_RECORD_CS_ALL_CLIENTS;
        // The checked request waits for the server's answer, so a refusal is known here and falls
        // through to the shared cleanup. On success the watch takes over both connections and the
        // context.
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(
            control, xcb_record_create_context_checked(control, context, 0, 1, 1, &clients, &range)));
        if (version && !error)
            return std::unique_ptr<X11WarpWatch>(new X11WarpWatch(control, data, context, std::move(heard)));
    }
    xcb_disconnect(data);
    xcb_disconnect(control);
    return nullptr;
}

X11WarpWatch::X11WarpWatch(xcb_connection_t* control, xcb_connection_t* data, xcb_record_context_t context,
                           std::function<void(const PointerWarp&)> heard)
    : control_(control), data_(data), context_(context), heard_(std::move(heard)) {
    // The enabling request's replies come until the context is disabled: the thread reads them.
    thread_ = std::thread([this] { run(); });
}

X11WarpWatch::~X11WarpWatch() {
    // Disabling ends the stream of replies, which ends the thread's read.
    xcb_record_disable_context(control_, context_);
    xcb_flush(control_);
    // The join has to come before the disconnects, because run() uses data_ until it returns. For
    // the same reason heard_ must not destroy the watch: the thread would be joining itself.
    thread_.join();
    xcb_record_free_context(control_, context_);
    xcb_flush(control_);
    xcb_disconnect(data_);
    xcb_disconnect(control_);
}

void X11WarpWatch::run() {
    // This one request is answered by many replies, so the loop asks for the next reply with the
    // same cookie each time.
    const xcb_record_enable_context_cookie_t cookie = xcb_record_enable_context(data_, context_);
    xcb_flush(data_);
    for (;;) {
        XcbPtr<xcb_record_enable_context_reply_t> reply(
            xcb_record_enable_context_reply(data_, cookie, nullptr));
        if (!reply || reply->category == kEndOfData) return; // disabled, or the server is gone
        if (reply->category == kFromClient) read(*reply);
    }
}

void X11WarpWatch::read(const xcb_record_enable_context_reply_t& reply) {
    const auto* bytes = xcb_record_enable_context_data(&reply);
    const std::size_t length = std::size_t(xcb_record_enable_context_data_length(&reply));
    const bool swapped = reply.client_swapped != 0;
    std::size_t at = 0;
    // The requests one client made in a row, read at the reply's server time.
    while (at + 4 <= length) {
        const std::uint8_t* request = bytes + at;
        // The length field counts 4-byte units: a WarpPointer holds 6, so 24 bytes. A zero would
        // keep the loop in place and a size past the end would read beyond the reply, so either
        // one ends the walk.
        const std::size_t size = std::size_t(fieldAt<std::uint16_t>(request, 2, swapped)) * 4;
        if (size == 0 || at + size > length) return;
        if (request[0] == kWarpPointer && size >= kWarpPointerLength) {
            PointerWarp warp;
            warp.source = fieldAt<std::uint32_t>(request, 4, swapped);
            warp.destination = fieldAt<std::uint32_t>(request, 8, swapped);
            warp.x = fieldAt<std::int16_t>(request, 20, swapped);
            warp.y = fieldAt<std::int16_t>(request, 22, swapped);
            warp.serverTime = reply.server_time;
            heard_(warp);
        }
        at += size;
    }
}

} // namespace vl::x11
