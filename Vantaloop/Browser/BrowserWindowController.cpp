#include "Browser/BrowserWindowController.h"

#include "Base/MainQueue.h"
#include "Base/ShownText.h"
#include "Browser/BrowserHooks.h"
#include "Browser/BrowserWindowState.h"
#include "Browser/LauncherBrowserView.h"
#include "Browser/LauncherBrowserWin.h"
#include "Components/AnimationWindow.h"
#include "Components/BehindWindowBlur.h"
#include "Components/Compositor.h"
#include "Input/InputEventManager.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace vl {

namespace {

// Whether a frame of ours (Qt's points) holds a place given in the window system's pixels. Qt
// gives a frame in the points of the screen under its top-left corner (that screen's origin kept,
// offsets from it divided by its scale), so a window that reaches onto another monitor holds
// places there that the other monitor's points would put far off. A corner on no screen (the
// window pushed past the screen's left or top edge) is in the points of the window's own screen.
bool holds(const QRect& frame, QPointF pixels, const QScreen* ownScreen) {
    const QScreen* screen = QGuiApplication::screenAt(frame.topLeft());
    if (!screen) screen = ownScreen;
    if (!screen) return frame.contains(pixels.toPoint());
    const QPointF origin = screen->geometry().topLeft();
    const qreal scale = screen->devicePixelRatio();
    const QPointF topLeft = origin + (QPointF(frame.topLeft()) - origin) * scale;
    const QPointF bottomRight = topLeft + QPointF(frame.width(), frame.height()) * scale;
    return pixels.x() >= topLeft.x() && pixels.x() < bottomRight.x() && pixels.y() >= topLeft.y() &&
           pixels.y() < bottomRight.y();
}

} // namespace

BrowserWindow::BrowserWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setMinimumSize(int(BrowserWindowState::minimumWidth), int(BrowserWindowState::minimumHeight));
    if (Compositor::isRunning()) setAttribute(Qt::WA_TranslucentBackground);
    BehindWindowBlur::keep(this, LauncherBrowserView::cornerRadius); // the window's material
}

BrowserWindowController::BrowserWindowController(QString url, QString title, LauncherBrowserWin& registry)
    : url_(std::move(url)), title_(std::move(title)), registry_(registry) {
    observeScreens();
}

BrowserWindowController::~BrowserWindowController() {
    removeEventMonitors();
    for (const auto& connection : screenConnections_)
        disconnect(connection);
    if (window_) {
        registry_.forgetWindowNumber(number_);
        if (view_) view_->dismantle();
        delete releaseWindow();
    }
}

BrowserWindow* BrowserWindowController::releaseWindow() {
    // Neither the filter nor a pointer of ours may meet the window while it is destroyed: by
    // then it is only a plain widget, and the events its end sends (children removed, hidden)
    // would reach the filter, which reads the pointer.
    BrowserWindow* window = window_;
    window->removeEventFilter(this);
    window_ = nullptr;
    view_ = nullptr;
    return window;
}

void BrowserWindowController::observeScreens() {
    auto changed = [this] { screenParametersChanged(); };
    auto watch = [this, changed](QScreen* screen) {
        screenConnections_.push_back(connect(screen, &QScreen::availableGeometryChanged, this, changed));
        screenConnections_.push_back(connect(screen, &QScreen::geometryChanged, this, changed));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    screenConnections_.push_back(
        connect(qApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* s) {
            watch(s);
            changed();
        }));
    screenConnections_.push_back(connect(qApp, &QGuiApplication::screenRemoved, this, changed));
    screenConnections_.push_back(connect(qApp, &QGuiApplication::primaryScreenChanged, this, changed));
}

std::vector<QRectF> BrowserWindowController::visibleFrames() const {
    if (const auto& hook = browserHooks().visibleFrames) return hook();
    std::vector<QRectF> frames;
    for (const QScreen* screen : QGuiApplication::screens())
        frames.emplace_back(screen->availableGeometry());
    return frames;
}

std::optional<QRectF> BrowserWindowController::mainVisibleFrame() const {
    if (const auto& hook = browserHooks().mainVisibleFrame) return hook();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) return QRectF(screen->availableGeometry());
    return std::nullopt;
}

void BrowserWindowController::createWindow() {
    const auto link = browserHooks().link ? browserHooks().link(url_) : std::nullopt;
    LauncherBrowserView::Setup setup;
    setup.urlString = url_;
    setup.title = title_;
    setup.icon = link ? link->icon : QImage();
    setup.initialKeepAlive = link && link->keepAlive;
    setup.initialIsMobileMode = link && link->isMobileMode;
    setup.initialShowInMenuBar = link && link->showInMenuBar;
    setup.initialIsPinned = link && link->isPinned;

    // Each callback holds the controller weakly and does nothing once it is gone.
    QPointer<BrowserWindowController> self(this);
    LauncherBrowserView::Callbacks callbacks;
    callbacks.onPin = [self](bool value) {
        if (!self) return;
        self->isPinned_ = value;
        if (browserHooks().updatePinned) browserHooks().updatePinned(self->url_, value);
    };
    callbacks.onKeepAlive = [self](bool value) {
        if (!self) return;
        self->keepAlive_ = value;
        if (browserHooks().updateKeepAlive) browserHooks().updateKeepAlive(self->url_, value);
    };
    callbacks.onMobileMode = [self](bool value) {
        if (!self) return;
        self->isMobileMode_ = value;
        if (browserHooks().updateMobileMode) browserHooks().updateMobileMode(self->url_, value);
    };
    callbacks.onShowInMenuBar = [self](bool value) {
        if (self && browserHooks().updateShowInMenuBar) browserHooks().updateShowInMenuBar(self->url_, value);
    };
    callbacks.onMinimize = [self] {
        if (self && self->window_) self->window_->showMinimized();
    };
    callbacks.onClose = [self] {
        if (self) self->hideWindow(true);
    };

    window_ = new BrowserWindow;
    window_->setWindowTitle(shownText(title_));
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new LauncherBrowserView(std::move(setup), std::move(callbacks), window_);
    layout->addWidget(view_);
    window_->installEventFilter(this);
    number_ = WindowNumber(window_->winId());
    registry_.rememberWindowNumber(number_);
}

void BrowserWindowController::showWindow(bool animated) {
    if (!window_) {
        createWindow();
        isPinned_ = false;
        if (!window_) return;
    }
    isHidden_ = false;
    window_->setWindowOpacity(1.0);
    if (const auto link = browserHooks().link ? browserHooks().link(url_) : std::nullopt) {
        keepAlive_ = link->keepAlive;
        isMobileMode_ = link->isMobileMode;
        isPinned_ = link->isPinned;
    }
    const auto link = browserHooks().link ? browserHooks().link(url_) : std::nullopt;
    if (const auto frame = BrowserWindowState::frameFor(link ? link->windowState : std::nullopt,
                                                        visibleFrames(), mainVisibleFrame()))
        applyFrame(*frame);
    fitToScreen();
    QPointer<BrowserWindowController> self(this);
    QPointer<BrowserWindow> window = window_;
    MainQueue::async([self, window, animated] {
        if (!self || !window || self->isHidden_) return;
        AnimationWindow::shared().show(
            window,
            [self, window] {
                if (!self || !window || self->isHidden_) return;
                window->raise();
                window->activateWindow();
                self->installEventMonitors();
                // The first window starts the engine now (after its loading state is painted).
                if (self->view_) self->view_->windowShown();
            },
            animated, showDuration);
    });
}

void BrowserWindowController::hideWindow(bool animated) {
    if (!window_ || isHidden_) return;
    registry_.recordClose(url_);
    isHidden_ = true;
    removeEventMonitors();
    saveWindowState(); // a frame still settling is stored now
    QPointer<BrowserWindowController> self(this);
    QPointer<BrowserWindow> window = window_;
    const bool keep = keepAlive_;
    MainQueue::async([self, window, animated, keep] {
        if (!window) return;
        AnimationWindow::shared().hide(
            window,
            [self, window, keep] {
                if (keep || !self || !window || !self->isHidden_) return;
                self->windowWillClose();
            },
            animated, hideDuration);
    });
}

void BrowserWindowController::windowWillClose() {
    if (!window_) return;
    saveWindowState();
    removeEventMonitors();
    if (view_) view_->dismantle();
    registry_.forgetWindowNumber(number_);
    releaseWindow()->deleteLater();
    number_ = 0;
    registry_.controllerClosed(url_); // releases this controller later
}

void BrowserWindowController::windowNumberChanged() {
    if (!window_ || !window_->internalWinId()) return;
    const auto current = WindowNumber(window_->internalWinId());
    if (current == number_) return;
    registry_.forgetWindowNumber(number_);
    number_ = current;
    registry_.rememberWindowNumber(number_);
}

void BrowserWindowController::applyFrame(const QRectF& frame) {
    if (!window_) return;
    applyingFrame_ = true;
    window_->setGeometry(frame.toRect());
    applyingFrame_ = false;
}

void BrowserWindowController::fitToScreen() {
    if (!window_) return;
    const QRectF frame(window_->geometry());
    std::optional<QRectF> visible;
    for (const QRectF& candidate : visibleFrames())
        if (candidate.contains(frame.center())) {
            visible = candidate;
            break;
        }
    if (!visible) visible = mainVisibleFrame();
    if (!visible) return;
    applyFrame(BrowserWindowState::fitted(frame, *visible));
    saveWindowState();
}

void BrowserWindowController::saveWindowState() {
    pendingSave_.reset();
    if (!window_ || isDocked_) return;
    if (const auto& hook = browserHooks().updateWindowState)
        hook(url_, BrowserWindowState::format(QRectF(window_->geometry())));
}

void BrowserWindowController::setDocked(bool docked) {
    if (docked == isDocked_) return;
    // Stored before the slide moves it; the moves to and from the edge are not the user's.
    if (docked) saveWindowState();
    isDocked_ = docked;
    if (!docked) frameChanged(); // where it stands once back (or taken off the edge by the user)
}

void BrowserWindowController::frameChanged() {
    if (applyingFrame_ || !window_) return;
    // Stored once the window has stopped moving, not on every step.
    QPointer<BrowserWindowController> self(this);
    pendingSave_ = Clock::shared().singleShot(settleSeconds, [self] {
        if (self) self->saveWindowState();
    });
}

void BrowserWindowController::screenParametersChanged() {
    if (window_) fitToScreen();
}

void BrowserWindowController::installEventMonitors() {
    if (monitoring_) return;
    monitoring_ = true;
    // Presses in our own windows and key presses pass this filter.
    qApp->installEventFilter(this);
    // Presses anywhere else (another application, the desktop, a panel, the tray) come from
    // the input layer's monitor; losing the activation without a press (Alt+Tab, another
    // window raised) leaves the window alone.
    QPointer<BrowserWindowController> self(this);
    pressMonitor_ = std::make_shared<MouseListener>(
        std::vector<MouseEventType>{MouseEventType::leftDown, MouseEventType::rightDown},
        [self](MouseEventType, const InputEvent& event) -> const InputEvent* {
            const QPointF at = event.location;
            MainQueue::async([self, at] {
                if (self) self->handleGlobalPress(at);
            });
            return &event;
        });
    InputEventManager::shared().addMouseListener(pressMonitor_);
}

void BrowserWindowController::removeEventMonitors() {
    if (!monitoring_) return;
    monitoring_ = false;
    qApp->removeEventFilter(this);
    if (pressMonitor_) InputEventManager::shared().removeMouseListener(std::exchange(pressMonitor_, nullptr));
}

bool BrowserWindowController::pageModal() const {
    return view_ && view_->model().isPageModal();
}

void BrowserWindowController::handleGlobalPress(QPointF position) {
    if (!window_ || isHidden_ || isPinned_ || isDocked_ || pageModal()) return;
    if (holds(window_->frameGeometry(), position, window_->screen())) return;
    // Presses in our own windows are the local monitor's. Our tray icons sit inside the tray's
    // window, so their own geometry is not where they are on the screen: the second press of a
    // double click on a link's icon is ours too. A press in another browser window's page goes to
    // the page's own process, unseen by the local monitor: it hides this window, as a press on
    // that window's toolbar does.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible()) continue;
        const QRect onScreen = widget->inherits("QSystemTrayIconSys")
                                   ? QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size())
                                   : widget->frameGeometry();
        if (holds(onScreen, position, widget->screen()) &&
            !registry_.isBrowserWindow(WindowNumber(widget->internalWinId())))
            return;
    }
    hideWindow(true);
}

void BrowserWindowController::handleLocalPress(QWidget* target) {
    if (!window_ || !target || isHidden_ || isPinned_ || isDocked_ || pageModal()) return;
    QWidget* top = target->window();
    if (top == window_) return;
    if (registry_.isBrowserWindow(WindowNumber(top->internalWinId()))) hideWindow(true);
}

bool BrowserWindowController::handleKeyPress(QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
    if (!window_ || !target || target->window() != window_ || pageModal()) return false;
    if (key == Qt::Key_Escape || (key == Qt::Key_W && (modifiers & Qt::ControlModifier))) {
        hideWindow(true);
        return true;
    }
    return false;
}

QWidget* BrowserWindowController::ourWidget(const QObject* watched) {
    // Found by address alone: the application-wide filter also sees the page engine's own objects
    // (built without type information) and objects in the middle of their destruction, and
    // nothing may be called on those.
    for (QWidget* widget : QApplication::allWidgets())
        if (widget == watched) return widget;
    return nullptr;
}

bool BrowserWindowController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            frameChanged();
            break;
        case QEvent::WinIdChange:
            // Qt makes the native window anew when the engine's page view comes into a window
            // that was shown without it (the first window, shown while the engine started).
            windowNumberChanged();
            break;
        case QEvent::Close:
            // The window manager's close: hide as the close button does. The app's own close
            // (quitting) goes through, or the quit would be refused.
            if (!event->spontaneous()) break;
            event->ignore();
            hideWindow(true);
            return true;
        default:
            break;
        }
    }
    if (!monitoring_) return false;
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!press && !key) return false;
    QWidget* widget = ourWidget(watched);
    if (!widget) return false;
    if (press) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton) handleLocalPress(widget);
        return false; // always delivered
    }
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (widget->window() != window_) return false;
    const bool ours = keyEvent->key() == Qt::Key_Escape ||
                      (keyEvent->key() == Qt::Key_W && (keyEvent->modifiers() & Qt::ControlModifier));
    if (!ours || pageModal()) return false; // the page's dialog is the window's to answer first
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // the press comes next, as a key press
        return true;
    }
    return handleKeyPress(widget, keyEvent->key(), keyEvent->modifiers());
}

} // namespace vl
