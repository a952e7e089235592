#include "Platform/X11/X11Screens.h"

#include <QGuiApplication>
#include <QScreen>

namespace vl::x11 {

X11Screens::X11Screens() {
    if (!qGuiApp) return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        refresh();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { refresh(); });
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, [this] { refresh(); });
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    refresh();
}

void X11Screens::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { refresh(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { refresh(); });
}

namespace {

// Qt keeps a scaled screen's origin and divides sizes and offsets within it by the scale;
// window frames come from the X server in device pixels, so screens are given in those too.
ScreenRect devicePixels(const QScreen& screen) {
    const double scale = screen.devicePixelRatio();
    const QPointF origin = screen.geometry().topLeft();
    const auto toDevice = [&](const QRectF& r) {
        return QRectF(origin + (r.topLeft() - origin) * scale, r.size() * scale);
    };
    return {toDevice(QRectF(screen.geometry())), toDevice(QRectF(screen.availableGeometry())), scale,
            &screen == QGuiApplication::primaryScreen()};
}

} // namespace

void X11Screens::refresh() {
    std::vector<ScreenRect> list;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary) list.push_back(devicePixels(*primary));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) list.push_back(devicePixels(*screen));
    std::lock_guard lock(mutex_);
    screens_ = std::move(list);
}

std::vector<ScreenRect> X11Screens::screens() const {
    std::lock_guard lock(mutex_);
    return screens_;
}

} // namespace vl::x11
