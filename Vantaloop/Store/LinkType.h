#pragma once

#include <optional>

namespace vl {

// What a link's path designates; the raw value is what the link_type columns hold.
enum class LinkType : int { application = 0, folder = 1, file = 2, web = 3 };

// The case of a raw value, or none outside 0...3.
inline std::optional<LinkType> linkTypeFromRaw(long long raw) {
    if (raw < 0 || raw > 3) return std::nullopt;
    return static_cast<LinkType>(raw);
}

// Stored values are read leniently: anything outside 0...3 is an application.
inline LinkType linkTypeFromStored(long long raw) {
    return linkTypeFromRaw(raw).value_or(LinkType::application);
}

inline int rawValue(LinkType type) {
    return static_cast<int>(type);
}

} // namespace vl
