#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace vl::iconfile {

// The largest edge a chosen link icon is stored with.
inline constexpr int kMaxIconEdge = 256;
// Files larger than this are not read; images are decoded under the same allocation limit.
inline constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
inline constexpr int kAllocationLimitMB = 64;

struct ChosenIcon {
    QByteArray png; // what is stored
    QImage image;   // the same picture, decoded, for showing it
};

// The picture in a file as PNG bytes of at most 256 px on its longer edge; nothing when the
// file cannot be read, holds no picture or is too large. Blocking: for workers.
std::optional<ChosenIcon> readIconFile(const QString& path);
// The same for bytes already read.
std::optional<QByteArray> iconPngFrom(const QByteArray& bytes);

} // namespace vl::iconfile
