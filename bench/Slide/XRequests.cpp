/*
 * Counts X requests by defining libxcb's sending functions again in this program: a call that
 * resolves here is counted, then passed to the next definition the dynamic linker finds. A
 * per-thread depth keeps nested entries from counting twice, while the total and the one left-out
 * connection are atomics shared by the threads.
 */
#include "XRequests.h"

#include <xcb/xcbext.h>

#include <dlfcn.h>

#include <atomic>

namespace {

std::atomic<std::uint64_t> requests{0};
std::atomic<const xcb_connection_t*> ignored{nullptr};

// RTLD_NEXT searches the objects after this one; a plain lookup could find the wrapper itself and
// recurse without end.
template <typename Function> Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// libxcb's own entry points call one another: a request is counted where it enters.
thread_local int depth = 0;

struct Entered {
    explicit Entered(const xcb_connection_t* c) {
        // The depth rises for the ignored connection too, to match the destructor. A send passing
        // through two wrappers sees depth 0, then 1, and adds one.
        if (depth++ == 0 && c != ignored.load()) ++requests;
    }
    ~Entered() { --depth; }
};

} // namespace

namespace bench::XRequests {
std::uint64_t count() {
    return requests.load();
}
void ignore(const xcb_connection_t* connection) {
    ignored = connection;
}
} // namespace bench::XRequests

extern "C" {

unsigned int xcb_send_request(xcb_connection_t* c, int flags, struct iovec* vector,
                              const xcb_protocol_request_t* request) {
    static const auto next = real<decltype(&xcb_send_request)>("xcb_send_request");
    const Entered entered(c);
    return next(c, flags, vector, request);
}

uint64_t xcb_send_request64(xcb_connection_t* c, int flags, struct iovec* vector,
                            const xcb_protocol_request_t* request) {
    static const auto next = real<decltype(&xcb_send_request64)>("xcb_send_request64");
    const Entered entered(c);
    return next(c, flags, vector, request);
}

uint64_t xcb_send_request_with_fds64(xcb_connection_t* c, int flags, struct iovec* vector,
                                     const xcb_protocol_request_t* request, unsigned int num_fds, int* fds) {
    static const auto next = real<decltype(&xcb_send_request_with_fds64)>("xcb_send_request_with_fds64");
    const Entered entered(c);
    return next(c, flags, vector, request, num_fds, fds);
}

} // extern "C"
