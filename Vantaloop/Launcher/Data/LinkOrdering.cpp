#include "Launcher/Data/LinkOrdering.h"

#include <algorithm>

namespace vl::linkordering {

namespace {

int typeRank(LinkType type) {
    return type == LinkType::application ? 0 : 1 + rawValue(type);
}

int compareNames(const LinkData& a, const LinkData& b) {
    return QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded());
}

} // namespace

bool appsListLess(const LinkData& a, const LinkData& b) {
    if (typeRank(a.linkType) != typeRank(b.linkType)) return typeRank(a.linkType) < typeRank(b.linkType);
    if (const int byName = compareNames(a, b); byName != 0) return byName < 0;
    return a.path < b.path;
}

bool panelLess(const LinkData& a, const LinkData& b) {
    if (a.orderIndex != b.orderIndex) return a.orderIndex < b.orderIndex;
    return a.path < b.path;
}

bool nameLess(const LinkData& a, const LinkData& b) {
    if (const int byName = compareNames(a, b); byName != 0) return byName < 0;
    return a.path < b.path;
}

void sort(QList<LinkData>& records, bool (*less)(const LinkData&, const LinkData&)) {
    std::sort(records.begin(), records.end(), less);
}

} // namespace vl::linkordering
