#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace vl {

// Finds a page's icon in its <link> tags with one linear pass (no backtracking): an
// apple-touch-icon (or -precomposed) wins over an icon (or shortcut icon) wherever they
// stand; within one kind the first tag wins. Attribute values count only when quoted; rel
// and href match in any letter case. The href is resolved against the page's address.
std::optional<QUrl> extractIconURL(const QByteArray& html, const QUrl& pageUrl);

} // namespace vl
