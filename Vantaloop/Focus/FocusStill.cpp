#include "Focus/FocusStill.h"

#include "Platform/OverlayStacking.h"

#include <QPainter>

namespace vl {

QImage toImage(const ScreenPixels& pixels) {
    if (pixels.isNull() || pixels.data.size() < qsizetype(pixels.size.width()) * pixels.size.height() * 4)
        return {};
    return QImage(reinterpret_cast<const uchar*>(pixels.data.constData()), pixels.size.width(),
                  pixels.size.height(), pixels.size.width() * 4, QImage::Format_RGB32)
        .copy();
}

QImage composeStill(const QImage& part, QPoint at, const QImage& earlier, const QRegion& live) {
    if (part.isNull()) return earlier;
    if (earlier.isNull()) return part;
    QImage still = earlier.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&still);
    painter.setClipRegion(live);
    painter.drawImage(at, part);
    return still;
}

} // namespace vl
