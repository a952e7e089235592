/*
 * Finds and orders the links that match a typed query, and does the index arithmetic for keyboard
 * selection in the result grid. Each candidate's texts are folded into an entry, and the entries'
 * positions are sorted by key; a query filters that order and keeps its matches, so that a longer
 * query can start from them. candidates_, entries_ and positions_ share one numbering, so they are
 * replaced together, and sortByKey must run before the next query.
 */
#include "Launcher/Window/LauncherSearchRules.h"

#include "Launcher/Data/DataManager.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace vl {

QString foldForSearch(const QString& text) {
    // Lower-casing can decompose (e.g. "İ"), so compose again afterwards.
    return text.normalized(QString::NormalizationForm_C).toLower().normalized(QString::NormalizationForm_C);
}

void SearchIndex::AsciiSet::add(const QString& text) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        // For example "a" is 97 and sets bit 33 of high. Units from 128 up set no bit, so they are
        // left to the text comparison.
        if (unit < 64)
            low |= quint64(1) << unit;
        else if (unit < 128)
            high |= quint64(1) << (unit - 64);
    }
}

SearchIndex::Entry SearchIndex::entryFor(const LinkData& link) {
    Entry entry;
    entry.name = foldForSearch(link.name);
    entry.characters.add(entry.name);
    if (link.title) {
        entry.title = foldForSearch(*link.title);
        entry.characters.add(*entry.title);
    }
    // A title, even an empty one, takes the place of the name for the order and the prefix test.
    entry.key = entry.title ? *entry.title : entry.name;
    // Comparing UTF-16 units would put U+1F600 (first unit D83D) before U+FF21; scalar values put
    // it after.
    const QList<uint> scalars = entry.key.toUcs4();
    entry.keyScalars.assign(scalars.begin(), scalars.end());
    return entry;
}

SearchIndex::SearchIndex(QList<LinkData> candidates) : candidates_(std::move(candidates)) {
    entries_.reserve(std::size_t(candidates_.size()));
    positions_.reserve(candidates_.size());
    for (int i = 0; i < int(candidates_.size()); ++i) {
        entries_.push_back(entryFor(candidates_.at(i)));
        positions_.insert(candidates_.at(i).path, i);
    }
    sortByKey();
}

void SearchIndex::update(QList<LinkData> candidates) {
    // Set aside because the loop fills positions_ anew while it still looks up the old ones.
    const QHash<QString, int> previous = std::exchange(positions_, {});
    positions_.reserve(candidates.size());
    std::vector<Entry> entries;
    entries.reserve(std::size_t(candidates.size()));
    for (const LinkData& link : candidates) {
        positions_.insert(link.path, int(entries.size()));
        const auto it = previous.constFind(link.path);
        if (it != previous.constEnd()) {
            const LinkData& old = candidates_.at(*it);
            if (old.name == link.name && old.title == link.title) {
                entries.push_back(std::move(entries_[std::size_t(*it)]));
                continue;
            }
        }
        entries.push_back(entryFor(link));
    }
    // Replaced only now: the loop compares names and titles with the old records.
    candidates_ = std::move(candidates);
    entries_ = std::move(entries);
    sortByKey();
}

// Key order by Unicode scalar values: the same for every query, so a typed character only
// filters this order.
void SearchIndex::sortByKey() {
    byKey_.resize(entries_.size());
    std::iota(byKey_.begin(), byKey_.end(), 0);
    std::stable_sort(byKey_.begin(), byKey_.end(), [this](int a, int b) {
        const auto& ka = entries_[std::size_t(a)].keyScalars;
        const auto& kb = entries_[std::size_t(b)].keyScalars;
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end());
    });
    // Positions changed: the last query's matches no longer narrow the next one.
    lastQuery_.clear();
    lastMatches_.clear();
}

bool SearchIndex::holdsTextsOf(const QHash<QString, LinkData>& records, SearchScope scope) const {
    qsizetype inScope = 0;
    for (const LinkData& record : records) {
        if (!DataManager::inSearchScope(record, scope)) continue;
        const auto it = positions_.constFind(record.path);
        if (it == positions_.constEnd()) return false;
        const LinkData& known = candidates_.at(*it);
        if (known.name != record.name || known.title != record.title || known.linkType != record.linkType)
            return false;
        ++inScope;
    }
    // The loop finds new and changed records; the count finds removed ones. With 3 candidates and
    // 2 records left in scope this is false.
    return inScope == candidates_.size();
}

std::vector<int> SearchIndex::matches(const QString& query) {
    if (query.isEmpty()) {
        lastQuery_.clear();
        lastMatches_.clear();
        std::vector<int> all(entries_.size());
        std::iota(all.begin(), all.end(), 0);
        return all;
    }
    const QString q = foldForSearch(query);
    // Whatever contains the longer query contains the shorter one it starts with.
    const bool narrows = !lastQuery_.isEmpty() && q.size() > lastQuery_.size() && q.startsWith(lastQuery_);
    AsciiSet wanted;
    wanted.add(q);
    // One ASCII character (a first key, mostly) is found exactly by the sets: no text is read.
    const bool decidedBySets = q.size() == 1 && q.front().unicode() < 128;
    std::vector<int> passing;
    std::vector<int> prefixed;
    std::vector<int> others;
    // Both sources are in key order, so the matches need no sort of their own.
    for (int i : narrows ? lastMatches_ : byKey_) {
        const Entry& entry = entries_[std::size_t(i)];
        // The set covers name and title together, so an entry can pass here and still fail below:
        // name "ab" and title "cd" hold both characters of "bc".
        if (!entry.characters.holds(wanted)) continue;
        if (decidedBySets || entry.name.contains(q) || (entry.title && entry.title->contains(q))) {
            // Kept in plain key order for the next query, whose prefix splits it differently. For
            // "n", the keys "an" and "na" are kept in that order but returned as "na", "an".
            passing.push_back(i);
            (entry.key.startsWith(q) ? prefixed : others).push_back(i);
        }
    }
    lastQuery_ = q;
    lastMatches_ = std::move(passing);
    prefixed.insert(prefixed.end(), others.begin(), others.end());
    return prefixed;
}

QList<LinkData> SearchIndex::results(const QString& query) {
    if (query.isEmpty()) return candidates_;
    QList<LinkData> out;
    const std::vector<int> order = matches(query);
    out.reserve(qsizetype(order.size()));
    for (int i : order)
        out.append(candidates_.at(i));
    return out;
}

int moveSelectionUp(int index, int columns) {
    // With 5 columns, 7 goes to 2, while 3 is in the top row and stays.
    return index >= columns ? index - columns : index;
}

int moveSelectionDown(int index, int columns, int count) {
    // With 5 columns and 12 results, 6 goes to 11, but 7 stays, as 12 does not exist.
    return index + columns < count ? index + columns : index;
}

int moveSelectionLeft(int index, int count) {
    // Wraps from the first result to the last. The caller must rule out an empty list, for which
    // index 0 would give -1.
    return index >= 1 ? index - 1 : count - 1;
}

int moveSelectionRight(int index, int count) {
    return index < count - 1 ? index + 1 : 0;
}

std::optional<int> submittedIndex(bool isSearchMode, int index, int count) {
    if (!isSearchMode || count <= 0 || index < 0 || index >= count) return std::nullopt;
    return index;
}

} // namespace vl
