/*
 * Decodes a picture at a wanted size, choosing by pixel format whether the reader or the finished
 * image is scaled. The format is asked for and the scaled size set before read(), which does the
 * decoding.
 */
#include "Services/ScaledDecode.h"

#include <QImageReader>

namespace vl::scaleddecode {

QImage read(QImageReader& reader, QSize size) {
    if (!size.isValid() || size.isEmpty()) return reader.read();
    const QImage::Format format = reader.imageFormat();
    if (format != QImage::Format_Mono && format != QImage::Format_MonoLSB) {
        reader.setScaledSize(size);
        return reader.read();
    }
    const QImage whole = reader.read();
    if (whole.isNull()) return whole;
    return whole.convertToFormat(QImage::Format_ARGB32_Premultiplied)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace vl::scaleddecode
