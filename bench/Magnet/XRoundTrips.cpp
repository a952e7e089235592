/*
 * Defines functions with the names of libxcb's send and wait calls, so that calls bound to this
 * executable pass through here before reaching the library. A send marks its connection as
 * pending; the next wait on it clears the mark and adds one to the total. Calls from other threads
 * are forwarded uncounted.
 */
#include "XRoundTrips.h"

#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <dlfcn.h>

#include <atomic>
#include <thread>
#include <unordered_set>

namespace {

// Set during static initialization, which runs on the main thread.
const std::thread::id mainThread = std::this_thread::get_id();
std::atomic<std::uint64_t> roundTrips{0};
// Connections with requests sent since their last wait; main thread only.
std::unordered_set<const xcb_connection_t*>& pending() {
    static std::unordered_set<const xcb_connection_t*> connections;
    return connections;
}

// RTLD_NEXT looks past this executable to the library's definition; a plain lookup by name could
// find the wrapper itself and recurse.
template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

void sent(const xcb_connection_t* c) {
    if (std::this_thread::get_id() == mainThread) pending().insert(c);
}

void waited(const xcb_connection_t* c) {
    // erase returns 1 only for the first wait after a send: three requests followed by three waits
    // add 1, not 3. A request without a reply also leaves the mark.
    if (std::this_thread::get_id() == mainThread && pending().erase(c)) ++roundTrips;
}

} // namespace

namespace bench::XRoundTrips {
std::uint64_t count() {
    return roundTrips.load();
}
} // namespace bench::XRoundTrips

extern "C" {

unsigned int xcb_send_request(xcb_connection_t* c, int flags, struct iovec* vector,
                              const xcb_protocol_request_t* request) {
    static const auto next = real<decltype(&xcb_send_request)>("xcb_send_request");
    sent(c);
    return next(c, flags, vector, request);
}

uint64_t xcb_send_request64(xcb_connection_t* c, int flags, struct iovec* vector,
                            const xcb_protocol_request_t* request) {
    static const auto next = real<decltype(&xcb_send_request64)>("xcb_send_request64");
    sent(c);
    return next(c, flags, vector, request);
}

uint64_t xcb_send_request_with_fds64(xcb_connection_t* c, int flags, struct iovec* vector,
                                     const xcb_protocol_request_t* request, unsigned int num_fds, int* fds) {
    static const auto next = real<decltype(&xcb_send_request_with_fds64)>("xcb_send_request_with_fds64");
    sent(c);
    return next(c, flags, vector, request, num_fds, fds);
}

void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
    static const auto next = real<decltype(&xcb_wait_for_reply)>("xcb_wait_for_reply");
    // Counted before blocking, even if the reply has already arrived.
    waited(c);
    return next(c, request, e);
}

void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e) {
    static const auto next = real<decltype(&xcb_wait_for_reply64)>("xcb_wait_for_reply64");
    waited(c);
    return next(c, request, e);
}

} // extern "C"
