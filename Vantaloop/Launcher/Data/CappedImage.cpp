/*
 * Decodes pictures from files or memory under limits on bytes, side length and decoded memory.
 * Both entry points make the cheap checks first and then share decodeCapped, which judges the size
 * in the header before any pixels are decoded. Failures come back as an Outcome with a null image.
 */
#include "Launcher/Data/CappedImage.h"

#include "Base/FileNameBytes.h"
#include "Launcher/Data/BlockingWork.h"
#include "Services/ScaledDecode.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace vl::cappedimage {

namespace {

bool sizeRefused(const QSize& size, int allocationLimitMB) {
    if (!size.isValid()) return false; // formats that learn their size only while decoding
    if (size.width() > kMaxSide || size.height() > kMaxSide) return true;
    // Four bytes per pixel: 8192 x 8192 needs exactly 256 MB and passes, one more column is
    // refused.
    return qint64(size.width()) * size.height() * 4 > qint64(allocationLimitMB) * 1024 * 1024;
}

Result decodeCapped(QIODevice& device, int allocationLimitMB, QSize cover) {
    QImageReader reader(&device);
    // Also covers pictures whose size the header does not tell, which sizeRefused lets through.
    reader.setAllocationLimit(allocationLimitMB);
    const QSize size = reader.size();
    if (sizeRefused(size, allocationLimitMB)) return {{}, Outcome::tooLarge};
    QSize scaled;
    if (size.isValid() && !size.isEmpty() && cover.isValid() && !cover.isEmpty()) {
        const QSize covering = size.scaled(cover, Qt::KeepAspectRatioByExpanding);
        // A 4000 x 3000 picture covering 1000 x 1000 is decoded at 1333 x 1000. For an 800 x 600
        // one the covering size is larger than the picture, so no scaled size is set.
        if (covering.width() < size.width()) scaled = covering;
    }
    QImage image = scaleddecode::read(reader, scaled);
    if (image.isNull()) return {{}, Outcome::notAnImage};
    return {std::move(image), Outcome::decoded};
}

} // namespace

Result decodeFile(const QString& path, QSize cover) {
    blockingwork::note();
    const filenames::Status status = filenames::status(path);
    if (!status.exists) return {{}, Outcome::missing};
    // A FIFO or a device would hold the reader until something writes to it, or for ever.
    if (!status.isRegular) return {{}, Outcome::notAnImage};
    QFile file(path);
    // Checked before opening, so an oversized file is never read.
    if (file.size() > kMaxFileBytes) return {{}, Outcome::tooLarge};
    if (!file.open(QIODevice::ReadOnly)) return {{}, Outcome::missing};
    return decodeCapped(file, kAllocationLimitMB, cover);
}

// Empty bytes count as no image, not as missing, which is kept for files that are absent or cannot
// be opened.
Result decodeBytes(const QByteArray& bytes, int allocationLimitMB, QSize cover) {
    blockingwork::note();
    if (bytes.isEmpty()) return {{}, Outcome::notAnImage};
    if (bytes.size() > kMaxFileBytes) return {{}, Outcome::tooLarge};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {{}, Outcome::notAnImage};
    return decodeCapped(buffer, allocationLimitMB, cover);
}

} // namespace vl::cappedimage
