/*
 * Defines the orders for link records, once as plain comparators and once through cached collation
 * keys. In the cached route, each sort gathers one key per record, sorts indices by those keys,
 * then moves the records into the resulting order. The key cache lives across sorts and is changed
 * by them, so calls on one object must not overlap.
 */
#include "Launcher/Data/LinkOrdering.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vl::linkordering {

namespace {

int typeRank(LinkType type) {
    // Applications get 0 and the other kinds 1 plus their raw value, which puts them after
    // applications in raw value order.
    return type == LinkType::application ? 0 : 1 + rawValue(type);
}

int compareNames(const LinkData& a, const LinkData& b) {
    return QString::localeAwareCompare(a.name.toCaseFolded(), b.name.toCaseFolded());
}

} // namespace

bool appsListLess(const LinkData& a, const LinkData& b) {
    if (typeRank(a.linkType) != typeRank(b.linkType)) return typeRank(a.linkType) < typeRank(b.linkType);
    if (const int byName = compareNames(a, b); byName != 0) return byName < 0;
    // Names that collate as equal fall back to the path, so the result doesn't depend on the input
    // order.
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

const QCollatorSortKey& NameCollation::keyFor(const LinkData& record) {
    auto it = keys_.find(record.path);
    // The entry is found by path but holds the name it was made from, so a renamed link misses
    // here and gets its key replaced in place.
    if (it != keys_.end() && it->second.name == record.name) return it->second.key;
    Entry entry{record.name, collator_.sortKey(record.name.toCaseFolded())};
    if (it != keys_.end()) {
        it->second = std::move(entry);
        return it->second.key;
    }
    return keys_.emplace(record.path, std::move(entry)).first->second.key;
}

// The cache may hold twice the record count plus 1024 keys: with 100 records it is emptied once it
// passes 1224. Emptying has to come before the pointers below are gathered, since it destroys the
// keys they refer to.
template <class Less> void NameCollation::sortWith(QList<LinkData>& records, Less less) {
    // Keys of records that are gone are dropped once they outnumber the live ones.
    if (keys_.size() > std::size_t(2 * records.size() + 1024)) keys_.clear();
    // Pointers to unordered_map elements survive a rehash, so keys gathered early stay valid while
    // later keyFor calls insert more.
    std::vector<const QCollatorSortKey*> keys;
    keys.reserve(std::size_t(records.size()));
    for (const LinkData& record : records)
        keys.push_back(&keyFor(record));
    std::vector<int> order(std::size_t(records.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorting indices leaves records and keys in place, so one index finds both during every
    // comparison.
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const LinkData& ra = records[a];
        const LinkData& rb = records[b];
        return less(ra, rb, keys[std::size_t(a)]->compare(*keys[std::size_t(b)]));
    });
    // Each index occurs once in the order, so each record is moved from exactly once.
    QList<LinkData> sorted;
    sorted.reserve(records.size());
    for (int i : order)
        sorted.append(std::move(records[i]));
    records = std::move(sorted);
}

void NameCollation::sortByName(QList<LinkData>& records) {
    sortWith(records, [](const LinkData& a, const LinkData& b, int byName) {
        if (byName != 0) return byName < 0;
        return a.path < b.path;
    });
}

void NameCollation::sortAppsList(QList<LinkData>& records) {
    sortWith(records, [](const LinkData& a, const LinkData& b, int byName) {
        if (typeRank(a.linkType) != typeRank(b.linkType)) return typeRank(a.linkType) < typeRank(b.linkType);
        if (byName != 0) return byName < 0;
        return a.path < b.path;
    });
}

} // namespace vl::linkordering
