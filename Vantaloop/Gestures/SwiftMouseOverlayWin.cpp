/*
 * Manages the one window a stroke is drawn in, and translates between the desktop's pixels, global
 * points and the view's own coordinates. show() picks the screen, builds or reuses the window and
 * starts the stroke; addPoint() passes further points to the view, and hide() leaves the window
 * ready for reuse. When the window is shaped, each of the first two also updates its shape from
 * the view's last piece. window_ and view_ are set and cleared together, since the view is the
 * window's child.
 */
#include "Gestures/SwiftMouseOverlayWin.h"

#include "Base/OwnWindowRegistry.h"
#include "Components/Compositor.h"
#include "Components/KitStyle.h"
#include "Gestures/SwiftMouse.h"
#include "Gestures/SwiftMouseOverlayView.h"
#include "Input/Windows/ScreenManager.h"
#include "Platform/ScreenPoints.h"
#include "Platform/WindowShape.h"

#include <QGuiApplication>
#include <QScreen>

namespace vl {

namespace {
const QString role = QStringLiteral("SwiftMouseOverlay");

// Tries the screen holding the point, then the one under the pointer, then the primary. An empty
// result means there is no screen at all, and show() then does nothing.
QRect screenFor(std::optional<QPointF> point) {
    if (point) {
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->geometry().contains(point->toPoint())) return screen->geometry();
    }
    if (const auto under = ScreenManager::screenUnderMouse())
        return under->toPoints(under->frame).toAlignedRect();
    if (QScreen* primary = QGuiApplication::primaryScreen()) return primary->geometry();
    return {};
}
} // namespace

SwiftMouseOverlayWin& SwiftMouseOverlayWin::shared() {
    static SwiftMouseOverlayWin instance;
    return instance;
}

SwiftMouseOverlayWin::SwiftMouseOverlayWin() {
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::screenAdded, this, &SwiftMouseOverlayWin::screensChanged);
        connect(app, &QGuiApplication::screenRemoved, this, &SwiftMouseOverlayWin::screensChanged);
        connect(app, &QGuiApplication::primaryScreenChanged, this, &SwiftMouseOverlayWin::screensChanged);
    }
}

SwiftMouseOverlayWin::~SwiftMouseOverlayWin() {
    // The shared instance outlives the application: its window is then left alone.
    if (!QCoreApplication::instance()) return;
    // The id must be read while the window still exists, so it leaves the registry before the
    // delete.
    if (window_) OwnWindowRegistry::remove(window_->winId());
    delete window_.data();
}

QWidget* SwiftMouseOverlayWin::window() const {
    return window_.data();
}

bool SwiftMouseOverlayWin::isVisible() const {
    return window_ && window_->isVisible();
}

bool SwiftMouseOverlayWin::isOwnWindow(std::uint64_t windowId) {
    return OwnWindowRegistry::containsRole(windowId, role);
}

void SwiftMouseOverlayWin::createWindow(const QRect& screen) {
    auto* window = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput |
                                            Qt::WindowDoesNotAcceptFocus | Qt::Tool);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Decided once for each window: translucency has to be set before the native window exists,
    // and the winId() call below creates it. A later change of compositor therefore needs a new
    // window.
    shaped_ = !Compositor::isRunning();
    if (!shaped_) window->setAttribute(Qt::WA_TranslucentBackground);
    window->setGeometry(screen);
    view_ = new SwiftMouseOverlayView(window);
    view_->setGeometry(0, 0, screen.width(), screen.height());
    window_ = window;
    screen_ = screen;
    // Known by its id from any thread; it has no title to be known by.
    OwnWindowRegistry::add(window->winId(), role);
}

void SwiftMouseOverlayWin::dropWindow() {
    if (!window_) return;
    OwnWindowRegistry::remove(window_->winId());
    window_->hide();
    // Deletion waits for the event loop, but both pointers are cleared at once, so a replacement
    // can be built straight away.
    window_->deleteLater();
    window_.clear();
    view_ = nullptr;
}

void SwiftMouseOverlayWin::show(std::optional<QPointF> start) {
    // The stroke's points come in the desktop's pixels; the overlay is placed and drawn in points.
    if (start) start = toPoints(*start);
    const QRect screen = screenFor(start);
    if (screen.isEmpty()) return;
    // The two flags are opposites while the window fits the desktop. Equal values mean it is
    // shaped although a compositor now runs, or translucent although none does, and it is rebuilt.
    if (!window_ || shaped_ == Compositor::isRunning()) {
        dropWindow();
        createWindow(screen);
    } else if (screen != screen_) {
        window_->setGeometry(screen);
        view_->setGeometry(0, 0, screen.width(), screen.height());
        screen_ = screen;
    }
    // On a screen whose top left is (1920, 0), a start at (2000, 100) becomes (80, 100) in the
    // view. Without a start the stroke begins at the screen's centre.
    const QPointF local = start.value_or(QPointF(screen.center())) - QPointF(screen_.topLeft());
    // The opacity holds for the whole stroke: a change shows from the next one.
    view_->begin(local, kit::accent(view_), SwiftMouse::pathOpacity());
    // Shaped before it is shown, so that the window does not appear as a full rectangle first.
    if (shaped_) reshape(true);
    window_->show();
    window_->raise();
}

void SwiftMouseOverlayWin::addPoint(QPointF point) {
    if (!view_) return;
    view_->addPoint(toPoints(point) - QPointF(screen_.topLeft()));
    // lastRepaint() stays empty for a stroke with opacity 0, which adds nothing to the shape.
    if (shaped_ && !view_->lastRepaint().isEmpty()) reshape(false);
}

void SwiftMouseOverlayWin::reshape(bool fresh) {
    // The desktop gets the new piece only; where it cannot shape piece by piece, the toolkit
    // sets the whole outline.
    const qreal scale = window_->devicePixelRatioF();
    std::vector<QRect> rects;
    // The region is in points, the shape in pixels. Rounding outwards leaves no gaps between
    // neighbours: at scale 1.5 a rectangle at (1, 1) of 3 by 1 becomes one at (1, 1) of 5 by 2.
    for (const QRect& r : view_->lastPiece())
        rects.push_back(QRectF(QPointF(r.topLeft()) * scale, QSizeF(r.size()) * scale).toAlignedRect());
    const auto shape = WindowShape::shared();
    const WindowNumber own = WindowNumber(window_->winId());
    if (fresh ? shape->setShape(own, rects) : shape->addToShape(own, rects)) return;
    window_->setMask(view_->outline());
}

void SwiftMouseOverlayWin::hide() {
    if (window_) window_->hide();
}

void SwiftMouseOverlayWin::screensChanged() {
    if (!window_) return;
    // Read before the window is dropped, as there is nothing left to ask afterwards.
    const bool wasVisible = window_->isVisible();
    dropWindow();
    if (!wasVisible) return;
    // The line comes back with the next points of the stroke.
    show(std::nullopt);
}

} // namespace vl
