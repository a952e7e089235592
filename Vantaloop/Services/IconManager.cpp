/*
 * Sets the icon for the whole application from the stored choice: the default goes through
 * appIconImage(), another through its resource path, and a missing image leaves the icon already
 * set.
 */
#include "Services/IconManager.h"

#include "Base/Debug.h"
#include "Services/AppSettings.h"
#include "Services/ImageHelpers.h"

#include <QApplication>
#include <QFile>

namespace vl {

void IconManager::applyAppIcon() {
    const AppIcon icon = AppSettings::appIcon();
    if (icon.isDefault) {
        const QIcon image = appIconImage();
        if (image.isNull()) return;
        QApplication::setWindowIcon(image);
        return;
    }
    if (!QFile::exists(icon.resourcePath())) {
        Debug::print("Failed to load icon: " + icon.assetName);
        return;
    }
    QApplication::setWindowIcon(QIcon(icon.resourcePath()));
}

} // namespace vl
