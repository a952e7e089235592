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
    for (QScreen* screen : QGuiApplication::screens()) watch(screen);
    refresh();
}

void X11Screens::watch(QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { refresh(); });
    connect(screen, &QScreen::availableGeometryChanged, this, [this] { refresh(); });
}

void X11Screens::refresh() {
    std::vector<ScreenRect> list;
    QScreen* primary = QGuiApplication::primaryScreen();
    const auto add = [&](QScreen* s) {
        list.push_back({QRectF(s->geometry()), QRectF(s->availableGeometry()), s->devicePixelRatio()});
    };
    if (primary) add(primary);
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary) add(screen);
    std::lock_guard lock(mutex_);
    screens_ = std::move(list);
}

std::vector<ScreenRect> X11Screens::screens() const {
    std::lock_guard lock(mutex_);
    return screens_;
}

} // namespace vl::x11
