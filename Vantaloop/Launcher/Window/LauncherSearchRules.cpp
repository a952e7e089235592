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

SearchIndex::Entry SearchIndex::entryFor(const LinkData& link) {
    Entry entry;
    entry.name = foldForSearch(link.name);
    if (link.title) entry.title = foldForSearch(*link.title);
    entry.key = entry.title ? *entry.title : entry.name;
    const QList<uint> scalars = entry.key.toUcs4();
    entry.keyScalars.assign(scalars.begin(), scalars.end());
    return entry;
}

SearchIndex::SearchIndex(QList<LinkData> candidates) : candidates_(std::move(candidates)) {
    entries_.reserve(std::size_t(candidates_.size()));
    positions_.reserve(candidates_.size());
    for (int i = 0; i < int(candidates_.size()); ++i) {
        entries_.push_back(entryFor(candidates_[i]));
        positions_.insert(candidates_[i].path, i);
    }
}

void SearchIndex::update(QList<LinkData> candidates) {
    const QHash<QString, int> previous = std::exchange(positions_, {});
    positions_.reserve(candidates.size());
    std::vector<Entry> entries;
    entries.reserve(std::size_t(candidates.size()));
    for (const LinkData& link : candidates) {
        positions_.insert(link.path, int(entries.size()));
        const auto it = previous.constFind(link.path);
        if (it != previous.constEnd()) {
            const LinkData& old = candidates_[*it];
            if (old.name == link.name && old.title == link.title) {
                entries.push_back(std::move(entries_[std::size_t(*it)]));
                continue;
            }
        }
        entries.push_back(entryFor(link));
    }
    candidates_ = std::move(candidates);
    entries_ = std::move(entries);
}

bool SearchIndex::holdsTextsOf(const QHash<QString, LinkData>& records, SearchScope scope) const {
    qsizetype inScope = 0;
    for (const LinkData& record : records) {
        if (!DataManager::inSearchScope(record, scope)) continue;
        const auto it = positions_.constFind(record.path);
        if (it == positions_.constEnd()) return false;
        const LinkData& known = candidates_[*it];
        if (known.name != record.name || known.title != record.title || known.linkType != record.linkType)
            return false;
        ++inScope;
    }
    return inScope == candidates_.size();
}

std::vector<int> SearchIndex::matches(const QString& query) const {
    std::vector<int> passing;
    if (query.isEmpty()) {
        passing.resize(entries_.size());
        std::iota(passing.begin(), passing.end(), 0);
        return passing;
    }
    const QString q = foldForSearch(query);
    std::vector<char> prefix(entries_.size(), 0);
    for (int i = 0; i < int(entries_.size()); ++i) {
        const Entry& entry = entries_[std::size_t(i)];
        if (entry.name.contains(q) || (entry.title && entry.title->contains(q))) {
            passing.push_back(i);
            prefix[std::size_t(i)] = entry.key.startsWith(q);
        }
    }
    std::stable_sort(passing.begin(), passing.end(), [&](int a, int b) {
        if (prefix[std::size_t(a)] != prefix[std::size_t(b)])
            return prefix[std::size_t(a)] > prefix[std::size_t(b)];
        const auto& ka = entries_[std::size_t(a)].keyScalars;
        const auto& kb = entries_[std::size_t(b)].keyScalars;
        return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end());
    });
    return passing;
}

QList<LinkData> SearchIndex::results(const QString& query) const {
    if (query.isEmpty()) return candidates_;
    QList<LinkData> out;
    const std::vector<int> order = matches(query);
    out.reserve(qsizetype(order.size()));
    for (int i : order)
        out.append(candidates_[i]);
    return out;
}

int moveSelectionUp(int index, int columns) {
    return index >= columns ? index - columns : index;
}

int moveSelectionDown(int index, int columns, int count) {
    return index + columns < count ? index + columns : index;
}

int moveSelectionLeft(int index, int count) {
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
