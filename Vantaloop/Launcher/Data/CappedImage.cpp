#include "Launcher/Data/CappedImage.h"

#include "Launcher/Data/BlockingWork.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

namespace vl::cappedimage {

namespace {

bool sizeRefused(const QSize& size, int allocationLimitMB) {
    if (!size.isValid()) return false; // formats that learn their size only while decoding
    if (size.width() > kMaxSide || size.height() > kMaxSide) return true;
    return qint64(size.width()) * size.height() * 4 > qint64(allocationLimitMB) * 1024 * 1024;
}

Result decodeCapped(QIODevice& device, int allocationLimitMB) {
    QImageReader reader(&device);
    reader.setAllocationLimit(allocationLimitMB);
    if (sizeRefused(reader.size(), allocationLimitMB)) return {{}, Outcome::tooLarge};
    QImage image = reader.read();
    if (image.isNull()) return {{}, Outcome::notAnImage};
    return {std::move(image), Outcome::decoded};
}

} // namespace

Result decodeFile(const QString& path) {
    blockingwork::note();
    QFile file(path);
    if (!file.exists()) return {{}, Outcome::missing};
    if (file.size() > kMaxFileBytes) return {{}, Outcome::tooLarge};
    if (!file.open(QIODevice::ReadOnly)) return {{}, Outcome::missing};
    return decodeCapped(file, kAllocationLimitMB);
}

Result decodeBytes(const QByteArray& bytes, int allocationLimitMB) {
    blockingwork::note();
    if (bytes.isEmpty()) return {{}, Outcome::notAnImage};
    if (bytes.size() > kMaxFileBytes) return {{}, Outcome::tooLarge};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {{}, Outcome::notAnImage};
    return decodeCapped(buffer, allocationLimitMB);
}

} // namespace vl::cappedimage
