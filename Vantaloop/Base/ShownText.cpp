/*
 * Prepares text for display: shownText cuts to the limit first and replaces controls afterwards,
 * so the replacement pass never walks the full length of a huge text.
 */
#include "Base/ShownText.h"

namespace vl {

bool isBidiControl(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

QString withVisibleBidiControls(QString text) {
    for (QChar& c : text)
        if (isBidiControl(c)) c = QChar::ReplacementCharacter;
    return text;
}

QString shownText(const QString& text, qsizetype limit) {
    if (text.size() <= limit) return withVisibleBidiControls(text);
    qsizetype cut = limit;
    // With limit 400 and a high surrogate at index 399, cut drops to 399, so no half pair stands
    // before the ellipsis.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate()) --cut;
    return withVisibleBidiControls(text.left(cut)) + QChar(0x2026);
}

QString shownLine(const QString& text, qsizetype limit) {
    QString line = shownText(text, limit);
    for (QChar& c : line)
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    return line;
}

} // namespace vl
