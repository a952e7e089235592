#pragma once

#include <QString>

namespace vl {

// Outside text shown on screen (a link's name or title, a window's title) may be of any length;
// laying out millions of characters holds the interface thread for seconds. What is shown is cut
// to this many characters, far more than any tile, menu row or tooltip line shows, before any
// layout; the stored text keeps its length.
inline constexpr qsizetype kShownTextLimit = 400;

// The text, or its first characters and an ellipsis when it is longer than `limit` (a character
// made of two UTF-16 units is never split).
QString shownText(const QString& text, qsizetype limit = kShownTextLimit);

} // namespace vl
