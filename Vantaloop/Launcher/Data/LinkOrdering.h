#pragma once

#include "Launcher/Data/LinkData.h"

#include <QCollator>
#include <QList>

#include <unordered_map>

namespace vl::linkordering {

// The apps list: applications first (then by kind), then the case-folded name in the
// user's locale, then the path, so any mix of records has one defined order.
bool appsListLess(const LinkData& a, const LinkData& b);
// A panel: by order index, then path.
bool panelLess(const LinkData& a, const LinkData& b);
// Search candidates: by case-folded name, then path.
bool nameLess(const LinkData& a, const LinkData& b);

// Sorts with one of the orders above.
void sort(QList<LinkData>& records, bool (*less)(const LinkData&, const LinkData&));

// The name orders above with a collation key made once per record and name and kept: sorting
// thousands of records then compares keys instead of collating and case-folding both names
// on every comparison. Main thread (or one thread at a time).
class NameCollation {
public:
    // The order of nameLess.
    void sortByName(QList<LinkData>& records);
    // The order of appsListLess.
    void sortAppsList(QList<LinkData>& records);
    std::size_t keyCount() const { return keys_.size(); }

private:
    struct Entry {
        QString name;
        QCollatorSortKey key;
    };
    const QCollatorSortKey& keyFor(const LinkData& record);
    template <class Less> void sortWith(QList<LinkData>& records, Less less);

    QCollator collator_;
    std::unordered_map<QString, Entry> keys_; // by path
};

} // namespace vl::linkordering
