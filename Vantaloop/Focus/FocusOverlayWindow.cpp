#include "Focus/FocusOverlayWindow.h"

#include "Base/OwnWindowRegistry.h"
#include "Focus/FocusGradientLayers.h"
#include "Focus/FocusOverlayView.h"
#include "Platform/OverlayStacking.h"

#include <QWindow>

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
    if (translucent_) layers_ = std::make_unique<FocusGradientLayers>(screen, FocusOverlayView::palette());
    view_ = new FocusOverlayView(screen.size(), this);
    view_->setGeometry(rect());
    number_ = WindowNumber(winId());
    OwnWindowRegistry::add(number_, registryRole, title);
    if (layers_) {
        // Every fade of this window fades its layers alike.
        connect(windowHandle(), &QWindow::opacityChanged, this,
                [this](qreal opacity) { layers_->setOverallOpacity(opacity); });
        layers_->setOverallOpacity(windowHandle()->opacity());
        view_->setGradientLayers(layers_.get());
    }
}

bool FocusOverlayWindow::placeBelow(WindowNumber anchor) {
    const bool placed = OverlayStacking::shared()->placeBelow(number_, anchor);
    if (layers_) layers_->placeBelow(anchor);
    return placed;
}

void FocusOverlayWindow::moved() {
    // Layers are mapped only over the screen: a parked window's would hold the window system's
    // memory for nothing, and they draw again quickly from pixels kept for all overlays.
    if (layers_) layers_->follow(isOnScreen(), screen_.topLeft());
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
    moved();
}

void FocusOverlayWindow::prepareParked() {
    if (!translucent_ || isVisible()) return;
    setWindowOpacity(0.0);
    move(parkedPosition);
    show();
    parked_ = true;
    moved();
}

void FocusOverlayWindow::present() {
    if (parked_) {
        move(screen_.topLeft());
        parked_ = false;
    } else if (!isVisible()) {
        show();
    }
    moved();
}

FocusOverlayWindow::~FocusOverlayWindow() {
    // The view is destroyed after the layers: it must not reach them any more.
    view_->setGradientLayers(nullptr);
    OwnWindowRegistry::remove(number_);
}

} // namespace vl
