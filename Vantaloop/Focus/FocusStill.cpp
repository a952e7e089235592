#include "Focus/FocusStill.h"

#include <QPainter>

namespace vl {

QImage composeStill(const QImage& grab, const QImage& earlier, const QRegion& live) {
    if (grab.isNull()) return earlier;
    if (earlier.isNull() || earlier.size() != grab.size()) return grab;
    QImage still = earlier.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&still);
    painter.setClipRegion(live);
    painter.drawImage(0, 0, grab);
    return still;
}

} // namespace vl
