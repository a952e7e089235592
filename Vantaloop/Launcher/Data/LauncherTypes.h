#pragma once

#include <QString>

#include <array>
#include <optional>

namespace vl {

// What the launcher window shows; panel editing is `settings`. Never stored.
enum class LauncherMode : int { launcher = 1, search = 2, settings = 3, space = 4, spaceSorting = 5 };

inline std::optional<LauncherMode> launcherModeFromRaw(long long raw) {
    if (raw < 1 || raw > 5) return std::nullopt;
    return static_cast<LauncherMode>(raw);
}

// What Tab does in the launcher window.
enum class TabKeyType : int { disabled = 0, toSearch = 1, bidirectional = 2 };
inline constexpr std::array<TabKeyType, 3> kAllTabKeyTypes{TabKeyType::disabled, TabKeyType::toSearch,
                                                           TabKeyType::bidirectional};

// Which links the launcher search looks at.
enum class SearchScope : int { all = 0, allApps = 1, otherApps = 2 };
inline constexpr std::array<SearchScope, 3> kAllSearchScopes{SearchScope::all, SearchScope::allApps,
                                                             SearchScope::otherApps};

inline std::optional<TabKeyType> tabKeyTypeFromRaw(long long raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<TabKeyType>(raw);
}

inline std::optional<SearchScope> searchScopeFromRaw(long long raw) {
    if (raw < 0 || raw > 2) return std::nullopt;
    return static_cast<SearchScope>(raw);
}

// Picker labels, looked up in the string tables.
QString localizedName(TabKeyType type);
QString localizedName(SearchScope scope);

} // namespace vl
