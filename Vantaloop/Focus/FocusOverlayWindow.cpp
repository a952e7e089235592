#include "Focus/FocusOverlayWindow.h"

#include "Base/OwnWindowRegistry.h"
#include "Focus/FocusOverlayView.h"
#include "Platform/OverlayStacking.h"

namespace vl {

namespace {
// Left of and above any screen.
const QPoint parkedPosition(-20000, -20000);
} // namespace

FocusOverlayWindow::FocusOverlayWindow(const QString& title, const QRect& screen, bool translucent)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                           Qt::NoDropShadowWindowHint),
      screen_(screen), translucent_(translucent) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A translucent window without a compositor would show black; then the view is opaque.
    if (translucent_) setAttribute(Qt::WA_TranslucentBackground);
    // The view paints every pixel: a screen-sized fill of the window's background first would
    // only cost the interface thread a pass.
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(title);
    setGeometry(screen);
    view_ = new FocusOverlayView(screen.size(), this);
    view_->setGeometry(rect());
    number_ = WindowNumber(winId());
    OwnWindowRegistry::add(number_, registryRole, title);
}

bool FocusOverlayWindow::placeBelow(WindowNumber anchor) {
    return OverlayStacking::shared()->placeBelow(number_, anchor);
}

void FocusOverlayWindow::setTitle(const QString& title) {
    if (windowTitle() == title) return;
    setWindowTitle(title);
    OwnWindowRegistry::setTitle(number_, title);
}

void FocusOverlayWindow::park() {
    if (parked_ || !isVisible()) return;
    if (!translucent_) {
        hide(); // an opaque window cannot be made invisible in place
        return;
    }
    setWindowOpacity(0.0);
    move(parkedPosition);
    parked_ = true;
}

void FocusOverlayWindow::prepareParked() {
    if (!translucent_ || isVisible()) return;
    setWindowOpacity(0.0);
    move(parkedPosition);
    show();
    parked_ = true;
}

void FocusOverlayWindow::present() {
    if (parked_) {
        move(screen_.topLeft());
        parked_ = false;
    } else if (!isVisible()) {
        show();
    }
}

FocusOverlayWindow::~FocusOverlayWindow() {
    OwnWindowRegistry::remove(number_);
}

} // namespace vl
