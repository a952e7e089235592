#pragma once

#include <QLatin1String>
#include <QString>

#include <optional>
#include <utility>

namespace vl {

// Lookups over a table of (case, raw text) pairs, for the gesture enums whose raw text
// is what the store keeps.
template <typename Enum, typename Table> QString rawTextOf(const Table& table, Enum value) {
    for (const auto& [candidate, text] : table)
        if (candidate == value) return QString::fromLatin1(text);
    return {};
}

template <typename Enum, typename Table>
std::optional<Enum> caseOfRawText(const Table& table, const QString& raw) {
    for (const auto& [candidate, text] : table)
        if (raw == QLatin1String(text)) return candidate;
    return std::nullopt;
}

} // namespace vl
