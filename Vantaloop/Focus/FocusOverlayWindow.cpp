#include "Focus/FocusOverlayWindow.h"

#include "Base/OwnWindowRegistry.h"
#include "Focus/FocusOverlayView.h"

namespace vl {

FocusOverlayWindow::FocusOverlayWindow(const QString& title, const QRect& screen, bool translucent)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      translucent_(translucent) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A translucent window without a compositor would show black; then the view is opaque.
    if (translucent_) setAttribute(Qt::WA_TranslucentBackground);
    setWindowTitle(title);
    setGeometry(screen);
    view_ = new FocusOverlayView(screen.size(), this);
    view_->setGeometry(rect());
    number_ = WindowNumber(winId());
    OwnWindowRegistry::add(number_, registryRole, title);
}

void FocusOverlayWindow::setTitle(const QString& title) {
    if (windowTitle() == title) return;
    setWindowTitle(title);
    OwnWindowRegistry::setTitle(number_, title);
}

FocusOverlayWindow::~FocusOverlayWindow() {
    OwnWindowRegistry::remove(number_);
}

} // namespace vl
