#include "Focus/StillPixels.h"

#include <QByteArray>

#include <cstring>

#include <mutex>

namespace vl {

namespace {
// The fastest deflate: a still is packed once each time the screen comes to rest.
constexpr int packLevel = 1;
} // namespace

struct StillPixels::State {
    mutable std::mutex mutex;
    QImage image;      // null once packed
    QByteArray packed; // the image's bytes deflated, while it waits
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
    const QByteArray bytes = qUncompress(packed);
    if (bytes.size() != state_->bytesPerLine * state_->size.height()) return {};
    QImage image(state_->size, state_->format);
    if (image.isNull() || image.bytesPerLine() != state_->bytesPerLine) return {};
    std::memcpy(image.bits(), bytes.constData(), std::size_t(bytes.size()));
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
    QByteArray packed =
        qCompress(reinterpret_cast<const uchar*>(image.constBits()), int(image.sizeInBytes()), packLevel);
    if (packed.isEmpty() || packed.size() >= image.sizeInBytes()) return; // nothing to gain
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
