#pragma once

#include <xcb/xcb.h>

#include <cstdint>

// Counts the X requests this process sends on every connection and thread (libxcb's entry
// points wrapped), but one connection left out: the benchmark's own stand-in for the user.
namespace bench::XRequests {
std::uint64_t count();
void ignore(const xcb_connection_t* connection);
} // namespace bench::XRequests
