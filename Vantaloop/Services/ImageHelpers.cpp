/*
 * Loads the default app icon and brings images to a fixed size; the size test comes first, so an
 * image that already fits skips the smooth scaling.
 */
#include "Services/ImageHelpers.h"

#include "Services/AppIcon.h"

#include <QFile>

namespace vl {

QIcon appIconImage() {
    const QString path = AppIcon::defaultIcon().resourcePath();
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QImage resized(const QImage& image, int width, int height) {
    if (image.width() == width && image.height() == height) return image;
    if (image.isNull()) return QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace vl
