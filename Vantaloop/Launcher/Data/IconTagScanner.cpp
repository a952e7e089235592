/*
 * Walks the raw bytes of a page once from front to back and picks an icon address out of its link
 * tags. Each tag is read into at most one rel and one href; the rel is turned into a rank, and the
 * href goes into the slot for that rank if the slot is still empty. The slots are then tried in
 * rank order and the winner is resolved against the page's address. The position in the page never
 * moves back, which keeps the work linear even on broken markup.
 */
#include "Launcher/Data/IconTagScanner.h"

namespace vl {

namespace {

// The slash counts as a separator, so the end of a self-closing tag is skipped like a blank
// instead of being read as an attribute name.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '/';
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool startsWithNoCase(const QByteArray& text, qsizetype at, const char* word) {
    // Only the page's letters are lowered, so the word has to be given in lower case.
    for (qsizetype i = 0; word[i]; ++i)
        if (at + i >= text.size() || lower(text[at + i]) != word[i]) return false;
    return true;
}

// The kind of icon a rel value names: 0 apple-touch, 1 icon, -1 neither.
int iconRank(const QByteArray& rel) {
    // The whole value is compared, not its separate words: "icon" ranks 1, but "icon mask" ranks
    // -1.
    const QByteArray value = rel.toLower();
    if (value == "apple-touch-icon" || value == "apple-touch-icon-precomposed") return 0;
    if (value == "icon" || value == "shortcut icon") return 1;
    return -1;
}

} // namespace

std::optional<QUrl> extractIconURL(const QByteArray& html, const QUrl& pageUrl) {
    std::optional<QByteArray> best[2];
    const qsizetype size = html.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype open = html.indexOf('<', i);
        if (open < 0) break;
        i = open + 1;
        // The byte after "link" must be a separator, so a longer tag name such as "linker" does
        // not match. The bounds test has to come before that byte is read.
        if (!startsWithNoCase(html, i, "link") || i + 4 >= size || !isSpace(html[i + 4])) continue;
        i += 4;
        std::optional<QByteArray> rel;
        std::optional<QByteArray> href;
        // Attributes up to the closing '>' (or the end of an unclosed tag).
        while (i < size && html[i] != '>') {
            if (isSpace(html[i])) {
                ++i;
                continue;
            }
            const qsizetype nameStart = i;
            while (i < size && !isSpace(html[i]) && html[i] != '=' && html[i] != '>')
                ++i;
            const QByteArray name = html.mid(nameStart, i - nameStart).toLower();
            while (i < size && isSpace(html[i]) && html[i] != '/')
                ++i;
            if (i >= size || html[i] != '=') continue;
            // Stepping over the '=' also keeps the loop moving when the name is empty, as with a
            // stray '=' between attributes.
            ++i;
            while (i < size && (html[i] == ' ' || html[i] == '\t' || html[i] == '\n' || html[i] == '\r'))
                ++i;
            if (i < size && (html[i] == '"' || html[i] == '\'')) {
                const char quote = html[i];
                const qsizetype close = html.indexOf(quote, i + 1);
                // A quote that never closes ends the scan of the page, but a rel and href already
                // read from this tag still count below.
                if (close < 0) {
                    i = size;
                    break;
                }
                const QByteArray value = html.mid(i + 1, close - i - 1);
                i = close + 1;
                // The first rel and the first href of a tag win; repeats are ignored.
                if (name == "rel" && !rel) rel = value;
                if (name == "href" && !href) href = value;
            } else {
                while (i < size && !isSpace(html[i]) && html[i] != '>') // unquoted: ignored
                    ++i;
            }
        }
        if (!rel || !href || href->isEmpty()) continue;
        const int rank = iconRank(*rel);
        if (rank >= 0 && !best[rank]) best[rank] = *href;
        if (best[0]) break; // nothing outranks it
    }
    for (const auto& candidate : best) {
        if (!candidate) continue;
        // With a page at path /a/b, the href "icon.png" becomes /a/icon.png. An address that does
        // not parse gives none, without trying the other slot.
        const QUrl relative(QString::fromUtf8(candidate->trimmed()));
        if (!relative.isValid()) return std::nullopt;
        return pageUrl.resolved(relative);
    }
    return std::nullopt;
}

} // namespace vl
