#pragma once

#include "Launcher/Data/LauncherTypes.h"
#include "Launcher/Data/LinkData.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace vl {

// Text as the search compares it: canonically composed (NFC) and lower-cased, so "É" typed
// as one character or as E plus the combining accent finds the same link.
QString foldForSearch(const QString& text);

// The candidates of one search scope with their folded texts and their order by key, made once
// per candidate list so that a typed character only filters.
class SearchIndex {
public:
    SearchIndex() = default;
    explicit SearchIndex(QList<LinkData> candidates);

    // The candidates after a change of the model: records whose name and title are unchanged
    // keep their folded texts, so only new or renamed ones are folded again.
    void update(QList<LinkData> candidates);

    const QList<LinkData>& candidates() const { return candidates_; }
    // Whether the records of `scope` among `records` are still the candidates with the same
    // names, titles and kinds: then the order and the folded texts hold, whatever else of the
    // records changed (icons, flags). Reads each record once and copies none.
    bool holdsTextsOf(const QHash<QString, LinkData>& records, SearchScope scope) const;
    // An empty query gives every candidate in the list's own order; otherwise the links whose
    // name or title contains the query, those whose key (title, else name) starts with it
    // first, then by key, equal keys in list order.
    QList<LinkData> results(const QString& query);
    // The same as positions in candidates(), without copying a record. A query that extends the
    // one asked last is looked for only among that one's matches, unless the candidates were
    // updated in between.
    std::vector<int> matches(const QString& query);

private:
    // The ASCII characters a text holds, one bit each: a query holding one its entry lacks cannot
    // match, which rules out most entries without a look at their texts.
    struct AsciiSet {
        quint64 low = 0;
        quint64 high = 0;
        void add(const QString& text);
        bool holds(const AsciiSet& other) const {
            return (low & other.low) == other.low && (high & other.high) == other.high;
        }
    };
    struct Entry {
        QString name;
        std::optional<QString> title;
        QString key;
        std::vector<char32_t> keyScalars;
        AsciiSet characters; // of the name and the title
    };
    static Entry entryFor(const LinkData& link);
    void sortByKey();

    QList<LinkData> candidates_;
    QHash<QString, int> positions_; // by path
    std::vector<Entry> entries_;
    std::vector<int> byKey_; // positions by key, equal keys in list order
    // The last query asked (folded) and its matches by key, for the next one to narrow.
    QString lastQuery_;
    std::vector<int> lastMatches_;
};

// Padding above and beside the result grid (also taken twice from the width for the columns),
// and below it.
inline constexpr double kSearchPadding = 120;
inline constexpr double kSearchPaddingBottom = 40;

// Keyboard selection in a grid of `count` results with `columns` columns.
int moveSelectionUp(int index, int columns);
int moveSelectionDown(int index, int columns, int count);
int moveSelectionLeft(int index, int count);
int moveSelectionRight(int index, int count);

// The result Enter opens: none when not searching, no results, or an index that no longer
// exists (the results shrank while the query stayed the same).
std::optional<int> submittedIndex(bool isSearchMode, int index, int count);

} // namespace vl
