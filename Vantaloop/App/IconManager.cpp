/*
 * Sets the application's window icon from the settings, leaving the current one in place when the
 * image is missing.
 */
#include "App/IconManager.h"

#include "App/AppSettings.h"
#include "App/ImageHelpers.h"

#include <QApplication>
#include <QFile>

#include <cstdio>

namespace vl {

void IconManager::applyAppIcon() {
    const AppIcon icon = AppSettings::appIcon();
    if (icon.isDefault) {
        const QIcon image = appIconImage();
        if (image.isNull()) return;
        QApplication::setWindowIcon(image);
        return;
    }
    // Checked first because a QIcon built from a missing path reports no error.
    if (!QFile::exists(icon.resourcePath())) {
        std::fputs(("Failed to load icon: " + icon.assetName + "\n").toUtf8().constData(), stdout);
        std::fflush(stdout);
        return;
    }
    QApplication::setWindowIcon(QIcon(icon.resourcePath()));
}

} // namespace vl
