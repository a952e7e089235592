/*
 * Copies a window's current look into a pixmap on construction, paints it over the same geometry,
 * and reports once, a turn later, that it has been painted.
 */
#include "Browser/BrowserWindowStandIn.h"

#include "Base/MainQueue.h"

#include <QPainter>

namespace vl {

BrowserWindowStandIn::BrowserWindowStandIn(QWidget* window)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                           Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      picture_(window->grab()) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (window->testAttribute(Qt::WA_TranslucentBackground)) setAttribute(Qt::WA_TranslucentBackground);
    setGeometry(window->geometry());
}

// Call order does not matter: a callback set before the first paint waits for paintEvent, a later
// one is queued here.
void BrowserWindowStandIn::whenPainted(std::function<void()> painted) {
    whenPainted_ = std::move(painted);
    if (painted_ && whenPainted_) MainQueue::async(this, std::exchange(whenPainted_, nullptr));
}

void BrowserWindowStandIn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Source mode overwrites alpha too, so translucent parts are not blended with old pixels.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, picture_);
    painted_ = true;
    // The next turn: the picture has been handed to the screen by then.
    if (whenPainted_) MainQueue::async(this, std::exchange(whenPainted_, nullptr));
}

} // namespace vl
