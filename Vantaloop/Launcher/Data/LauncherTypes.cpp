/*
 * Maps the two launcher setting enums to their picker labels through the string tables. Both
 * switches list their enumerators without a default, so compilers can warn about an unhandled one.
 */
#include "Launcher/Data/LauncherTypes.h"

#include "Base/Localization.h"

namespace vl {

QString localizedName(TabKeyType type) {
    switch (type) {
    case TabKeyType::disabled:
        return localized("launcher.settings.general.tab_key.disabled");
    case TabKeyType::toSearch:
        return localized("launcher.settings.general.tab_key.to_search");
    case TabKeyType::bidirectional:
        // Leaves the switch for the return below, which also serves a value outside the
        // enumerators.
        break;
    }
    return localized("launcher.settings.general.tab_key.bidirectional");
}

QString localizedName(SearchScope scope) {
    switch (scope) {
    case SearchScope::all:
        return localized("launcher.settings.general.search_scope.all");
    case SearchScope::allApps:
        return localized("launcher.settings.general.search_scope.all_apps");
    case SearchScope::otherApps:
        break;
    }
    return localized("launcher.settings.general.search_scope.other_apps");
}

} // namespace vl
