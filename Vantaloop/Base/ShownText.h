#pragma once

#include <QString>

namespace vl {

// Outside text shown on screen (a link's name or title, a window's title) may be of any length;
// laying out millions of characters holds the interface thread for seconds. What is shown is cut
// to this many characters, far more than any tile, menu row or tooltip line shows, before any
// layout; the stored text keeps its length.
inline constexpr qsizetype kShownTextLimit = 400;

// The text, or its first characters and an ellipsis when it is longer than `limit` (a character
// made of two UTF-16 units is never split), with its bidirectional controls made visible.
QString shownText(const QString& text, qsizetype limit = kShownTextLimit);
// The same, for a place that holds one line (a panel's title): line breaks and tabs show as spaces.
QString shownLine(const QString& text, qsizetype limit = kShownTextLimit);

// The embedding, override and isolate controls (U+202A-202E, U+2066-2069). Left in outside text,
// they reorder what follows: a file "\u202Egnp.exe" reads "exe.png".
bool isBidiControl(QChar c);
// The text with each of them shown as U+FFFD, so a name shows in the order it is stored.
QString withVisibleBidiControls(QString text);

} // namespace vl
