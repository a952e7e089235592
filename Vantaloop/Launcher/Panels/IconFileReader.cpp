#include "Launcher/Panels/IconFileReader.h"

#include "Base/FileNameBytes.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/CappedImage.h"
#include "Services/ScaledDecode.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>

namespace vl::iconfile {

namespace {

// The picture in the bytes at most 256 px on its longer edge; null when refused.
QImage iconImageFrom(const QByteArray& bytes) {
    blockingwork::note();
    if (bytes.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMB);
    const QSize size = reader.size();
    // Refused like a background picture: decoding it would take the memory of a bomb.
    if (size.isValid() && (size.width() > cappedimage::kMaxSide || size.height() > cappedimage::kMaxSide))
        return {};
    // A huge picture is decoded straight at the stored size where the format allows it.
    const bool huge = size.isValid() && (size.width() > kMaxIconEdge || size.height() > kMaxIconEdge);
    QImage image = scaleddecode::read(
        reader, huge ? size.scaled(kMaxIconEdge, kMaxIconEdge, Qt::KeepAspectRatio) : QSize());
    if (image.width() > kMaxIconEdge || image.height() > kMaxIconEdge)
        image = image.scaled(kMaxIconEdge, kMaxIconEdge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<QByteArray> pngOf(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) return std::nullopt;
    return png;
}

} // namespace

std::optional<QByteArray> iconPngFrom(const QByteArray& bytes) {
    return pngOf(iconImageFrom(bytes));
}

std::optional<ChosenIcon> readIconFile(const QString& path) {
    if (!filenames::status(path).isRegular) return std::nullopt; // a FIFO would never end
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) return std::nullopt;
    QImage image = iconImageFrom(file.readAll());
    auto png = pngOf(image);
    if (!png) return std::nullopt;
    return ChosenIcon{std::move(*png), std::move(image)};
}

} // namespace vl::iconfile
