#pragma once

#include "Store/LinkType.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace vl::iconimages {

// Largest image decoded from any file, in megabytes (a bomb is refused, not decoded).
inline constexpr int kAllocationLimitMB = 64;

// The image file scaled aspect-fit so that its longer side is `size` (small ones grow);
// null when the file is no decodable image. Any thread.
QImage loadScaled(const QString& path, double size);

// A freedesktop theme icon by name (or an absolute path), found under `dataDirs`/icons in
// the current theme and the themes it inherits, then hicolor, then the pixmaps folders; null
// when there is none. The theme lookup runs on the icon worker: call it from other workers.
QImage themeIcon(const QString& nameOrPath, double size, const QStringList& dataDirs);

// The icon of a file or folder's MIME type from the theme; a painted generic picture when
// the theme has none, so the result is never null.
QImage mimeIcon(const QString& path, double size, const QStringList& dataDirs);

// The generic application picture, painted; never null.
QImage genericApplicationIcon(double size);

} // namespace vl::iconimages

namespace vl::iconimages {
// A painted picture for a link kind (folder, file, web), for places without an icon.
QImage kindSymbol(LinkType type, double size);
} // namespace vl::iconimages
