#pragma once

#include <cstdint>

// Counts the X server round trips the main thread makes: a wait for a reply after requests were
// sent since the last wait on that connection (the replies of one pipelined batch count once).
// The counting wraps libxcb's own entry points in this executable.
namespace bench::XRoundTrips {

std::uint64_t count();

} // namespace bench::XRoundTrips
