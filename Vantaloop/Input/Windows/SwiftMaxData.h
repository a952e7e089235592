#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vl {

// Identifies one window by its process and window number.
struct SwiftMaxData {
    std::int32_t pid = 0;
    std::uint32_t wid = 0;
    friend bool operator==(const SwiftMaxData&, const SwiftMaxData&) = default;
};

} // namespace vl

template <> struct std::hash<vl::SwiftMaxData> {
    std::size_t operator()(const vl::SwiftMaxData& key) const noexcept {
        return std::hash<std::uint64_t>{}((std::uint64_t(std::uint32_t(key.pid)) << 32) | key.wid);
    }
};
