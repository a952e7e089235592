#include "Focus/StillPixels.h"

#include <QByteArray>

#include <zstd.h>

#include <mutex>

namespace vl {

namespace {
// zstd's fastest level: a still is packed each time the screen comes to rest, and inflated for the
// first change after it, which waits for that.
constexpr int packLevel = 1;
} // namespace

struct StillPixels::State {
    mutable std::mutex mutex;
    QImage image;      // null once packed
    QByteArray packed; // the image's bytes packed, while it waits
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    qsizetype bytesPerLine = 0;
};

StillPixels::StillPixels(QImage image) {
    if (image.isNull()) return;
    state_ = std::make_shared<State>();
    state_->size = image.size();
    state_->format = image.format();
    state_->bytesPerLine = image.bytesPerLine();
    state_->image = std::move(image);
}

QSize StillPixels::size() const {
    return state_ ? state_->size : QSize();
}

QImage StillPixels::image() const {
    if (!state_) return {};
    QByteArray packed;
    {
        std::lock_guard lock(state_->mutex);
        if (!state_->image.isNull()) return state_->image;
        packed = state_->packed;
    }
    QImage image(state_->size, state_->format);
    if (image.isNull() || image.bytesPerLine() != state_->bytesPerLine) return {};
    const auto bytes = std::size_t(image.sizeInBytes());
    const std::size_t size =
        ZSTD_decompress(image.bits(), bytes, packed.constData(), std::size_t(packed.size()));
    if (ZSTD_isError(size) || size != bytes) return {};
    return image;
}

void StillPixels::pack() const {
    if (!state_) return;
    QImage image;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->image.isNull()) return;
        image = state_->image;
    }
    // The bytes are read in place: the copy above keeps them from changing meanwhile.
    const auto bytes = std::size_t(image.sizeInBytes());
    QByteArray packed(qsizetype(ZSTD_compressBound(bytes)), Qt::Uninitialized);
    const std::size_t size =
        ZSTD_compress(packed.data(), std::size_t(packed.size()), image.constBits(), bytes, packLevel);
    if (ZSTD_isError(size) || size >= bytes) return; // nothing to gain
    packed.truncate(qsizetype(size));
    packed.squeeze();
    std::lock_guard lock(state_->mutex);
    state_->packed = std::move(packed);
    state_->image = QImage();
}

bool StillPixels::isPacked() const {
    if (!state_) return false;
    std::lock_guard lock(state_->mutex);
    return state_->image.isNull();
}

qsizetype StillPixels::heldBytes() const {
    if (!state_) return 0;
    std::lock_guard lock(state_->mutex);
    return state_->image.isNull() ? state_->packed.size() : state_->image.sizeInBytes();
}

} // namespace vl
