#pragma once

#include "Services/ThemePalettes.h"
#include "support/Wait.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QImage>
#include <QList>
#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>

namespace vl::test {

// <build>/screenshots, or VL_SCREENSHOT_DIR when set (the pass on a 2x desktop keeps its own),
// made on first use.
inline QString screenshotDir() {
    const QString chosen = qEnvironmentVariable("VL_SCREENSHOT_DIR");
    if (!chosen.isEmpty()) {
        QDir().mkpath(chosen);
        return chosen;
    }
    QDir dir(QCoreApplication::applicationDirPath());
    while (!dir.exists(QStringLiteral("CMakeCache.txt")) && dir.cdUp()) {
    }
    const QString path = dir.absoluteFilePath(QStringLiteral("screenshots"));
    QDir().mkpath(path);
    return path;
}

// Builds a window in the light and then in the dark palette, lets it lay itself out, and
// saves what it draws as <build>/screenshots/<name>-light.png and <name>-dark.png.
// Returns false when a picture is empty or could not be written. The window is built by
// `make` for each theme, so a window that reads the palette when built is drawn right.
inline bool saveScreenshots(const QString& name, const std::function<std::unique_ptr<QWidget>()>& make) {
    const QPalette before = QApplication::palette();
    bool ok = true;
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        std::unique_ptr<QWidget> window = make();
        window->setAttribute(Qt::WA_DontShowOnScreen);
        window->show();
        QApplication::processEvents();
        const QImage image = window->grab().toImage();
        window->close();
        ok = ok && !image.isNull() && image.width() > 0 &&
             image.save(screenshotDir() + "/" + name + (dark ? "-dark.png" : "-light.png"));
    }
    QApplication::setPalette(before);
    return ok;
}

// What the desktop shows of these windows, frames included, with the app in the light and then
// in the dark palette: <build>/screenshots/<name>-light.png and <name>-dark.png. The windows
// stay as they are; only the palette changes under them, and is put back after. The pictures are
// for a person to look at: one that cannot be taken is said in the output, not failed.
inline void saveDesktopScreenshots(const QString& name, const QList<QWidget*>& windows) {
    // A sheet's size has been seen to read empty for a moment on the 2x desktop; wait for one.
    waitUntil([&] {
        return std::all_of(windows.begin(), windows.end(),
                           [](const QWidget* window) { return !window->frameGeometry().isEmpty(); });
    });
    QRect shown;
    for (const QWidget* window : windows)
        shown |= window->frameGeometry();
    QScreen* screen = windows.isEmpty() ? QGuiApplication::primaryScreen() : windows.first()->screen();
    shown = shown.intersected(screen->geometry()).translated(-screen->geometry().topLeft());
    const QPalette before = QApplication::palette();
    for (const bool dark : {false, true}) {
        QApplication::setPalette(dark ? darkPalette() : lightPalette());
        // Drawn again in this palette and sent to the X server before the screen is read back.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        const QPixmap picture =
            shown.isEmpty() ? QPixmap()
                            : screen->grabWindow(0, shown.x(), shown.y(), shown.width(), shown.height());
        const QString file = screenshotDir() + "/" + name + (dark ? "-dark.png" : "-light.png");
        if (picture.isNull() || !picture.save(file))
            qWarning() << "no picture" << file << "of" << shown << "on" << screen->geometry();
    }
    QApplication::setPalette(before);
    QApplication::processEvents();
}

} // namespace vl::test
