#pragma once

#include "Platform/WindowSystem.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace vl::x11 {

// Largest icon side taken from a client; bigger images are skipped.
inline constexpr int kMaxIconSide = 512;

// Picks one image out of a _NET_WM_ICON value (width, height, then width x height ARGB
// words, repeated). The value is the client's own data: every size is checked against the
// words that are really there, images of a side over kMaxIconSide are skipped, and a value
// that runs short ends the walk. The image nearest to `side` (at least it, when there is one).
std::optional<IconPixels> pickNetWmIcon(const std::uint32_t* words, std::size_t count, int side);

} // namespace vl::x11
