#include "Launcher/Panels/IconFileReader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace vl::iconfile {

std::optional<QByteArray> iconPngFrom(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize size = reader.size();
    // A huge picture is decoded straight at the stored size where the format allows it.
    if (size.isValid() && (size.width() > kMaxIconEdge || size.height() > kMaxIconEdge))
        reader.setScaledSize(size.scaled(kMaxIconEdge, kMaxIconEdge, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    if (image.width() > kMaxIconEdge || image.height() > kMaxIconEdge)
        image = image.scaled(kMaxIconEdge, kMaxIconEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) return std::nullopt;
    return png;
}

std::optional<QByteArray> readIconFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return std::nullopt;
    return iconPngFrom(file.readAll());
}

} // namespace vl::iconfile
