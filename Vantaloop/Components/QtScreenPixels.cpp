/*
 * Converts between points and pixels one screen at a time, keeping the screen's origin and scaling
 * the offset from it. Positions given in pixels first go through screenAtPixels to find their
 * screen.
 */
#include "Components/QtScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vl {

namespace {

QPointF toPixels(const QScreen* screen, QPointF point) {
    const QPointF origin = screen->geometry().topLeft();
    // With origin 1920, 0 and scale 1.5, the point 2020, 100 becomes 2070, 150.
    return origin + (point - origin) * screen->devicePixelRatio();
}

QRectF pixelsOf(const QScreen* screen, const QRect& points) {
    return {toPixels(screen, points.topLeft()), QSizeF(points.size()) * screen->devicePixelRatio()};
}

const QScreen* screenAtPixels(QPointF pixels) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRectF area = pixelsOf(screen, screen->geometry());
        // Right and bottom edges are left out, so a pixel where two screens touch belongs to just
        // one.
        if (pixels.x() >= area.left() && pixels.x() < area.right() && pixels.y() >= area.top() &&
            pixels.y() < area.bottom())
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

} // namespace

QRectF pixelsOfWindow(const QWidget* window) {
    const QScreen* screen = window->screen();
    return screen ? pixelsOf(screen, window->frameGeometry()) : QRectF(window->frameGeometry());
}

QPointF pointOfPixels(QPointF pixels) {
    const QScreen* screen = screenAtPixels(pixels);
    if (!screen) return pixels;
    const QPointF origin = screen->geometry().topLeft();
    // Undoes toPixels: 2070, 150 goes back to 2020, 100.
    return origin + (pixels - origin) / screen->devicePixelRatio();
}

QRect workAreaPixels(QPointF pixels) {
    const QScreen* screen = screenAtPixels(pixels);
    return screen ? pixelsOf(screen, screen->availableGeometry()).toRect() : QRect();
}

} // namespace vl
