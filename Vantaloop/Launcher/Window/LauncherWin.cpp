#include "Launcher/Window/LauncherWin.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/OwnWindowRegistry.h"
#include "Components/AnimationWindow.h"
#include "Components/BehindWindowBlur.h"
#include "Components/Compositor.h"
#include "Components/KitStyle.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/ScreenManager.h"
#include "Launcher/Appearance/LauncherSettingWin.h"
#include "Launcher/Appearance/LauncherTheme.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Panels/PanelWidgetOrder.h"
#include "Launcher/Window/LauncherView.h"
#include "Launcher/Window/LauncherWinRules.h"
#include "Platform/ScreenPoints.h"
#include "Platform/WindowSystem.h"
#include "Space/SpaceManager.h"
#include "Store/DatabaseManager.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QRegion>
#include <QScreen>
#include <QVBoxLayout>

#include <cstdlib>
#include <utility>
#include <vector>

namespace vl {

namespace {
const QString kRole = QStringLiteral("Launcher");
constexpr double kFadeIn = 0.06;
constexpr double kFadeOut = 0.03;
constexpr double kFrameAnimation = 0.12;
constexpr int kWinCornerRadius = 20;

QString launcherTitle() {
    return localized(QStringLiteral("vantaloop.struct.feature.launcher.title"));
}

// The launcher's borderless surface: tells its holder when it first paints after a show.
class LauncherSurface final : public BorderlessKeyWindow {
public:
    explicit LauncherSurface(std::function<void()> painted)
        : BorderlessKeyWindow(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint), painted_(std::move(painted)) {}

    // The next paint is the first of a new showing.
    void armFirstPaint() { armed_ = true; }
    // The window or the view that covers it has painted. Without a compositor the view is
    // opaque and paints alone: the window's own paint never runs then.
    void notePainted() {
        if (armed_ && painted_) {
            armed_ = false;
            painted_();
        }
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        BorderlessKeyWindow::paintEvent(event);
        notePainted();
    }

private:
    std::function<void()> painted_;
    bool armed_ = true;
};

std::optional<QRect> visibleFrameUnderPointer() {
    const auto screen = ScreenManager::screenUnderMouse();
    if (!screen) return std::nullopt;
    return screen->toPoints(screen->visibleFrame).toAlignedRect();
}
} // namespace

LauncherWin& LauncherWin::shared() {
    static LauncherWin* instance = new LauncherWin(); // outlives static destruction of the views
    return *instance;
}

LauncherWin::LauncherWin() {
    // Files may have changed while the launcher was hidden: looked at again once the showing
    // has painted, so the first paint does not share the interface thread with the answers.
    connect(this, &LauncherWin::firstPainted, this, [this] {
        if (open_) model().lookAgainAtTargets();
    });
    functionExecuted_ = NotificationCenter::shared().observe(
        QStringLiteral("FunctionExecuted"),
        [this](const QVariantMap& info) { handleFunctionExecuted(info); });
    // A right-button gesture begins: the window gives way to what it may open.
    gestureStarted_ =
        NotificationCenter::shared().observe(QStringLiteral("GestureStarted"), [this](const QVariantMap&) {
            MainQueue::async(this, [this] { hideIfShown(); });
        });
    followScreens();
}

void LauncherWin::followScreens() {
    if (!qGuiApp) return;
    // The several signals of one change give one look.
    const auto changed = [this] {
        if (std::exchange(screenCheckQueued_, true)) return;
        MainQueue::async(this, [this] {
            screenCheckQueued_ = false;
            placeAfterScreenChange();
        });
    };
    const auto watch = [this, changed](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, changed);
        connect(screen, &QScreen::availableGeometryChanged, this, changed);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [watch, changed](QScreen* screen) {
        watch(screen);
        changed();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, changed);
}

void LauncherWin::placeAfterScreenChange() {
    if (!open_ || !window_ || isHiding_ || !placedIn_) return;
    std::vector<QRectF> frames, visibleFrames;
    for (const ScreenRect& screen : WindowSystem::shared()->screens()) {
        frames.push_back(screen.toPoints(screen.frame));
        visibleFrames.emplace_back(screen.toPoints(screen.visibleFrame).toAlignedRect());
    }
    const auto underPointer = visibleFrameUnderPointer();
    const auto target = visibleFrameAfterScreenChange(QRectF(*placedIn_), frames, visibleFrames,
                                                      underPointer ? QRectF(*underPointer) : QRectF());
    if (!target || target->isEmpty()) return;
    const QRect area = target->toAlignedRect();
    placedIn_ = area;
    if (mode() == LauncherMode::search) {
        window_->setGeometry(area);
    } else {
        const QSize size = contentSize();
        lastWindowSize_ = size;
        window_->setGeometry(centeredFrame(QSizeF(size), QRectF(area)).toAlignedRect());
    }
    applyMask();
}

LauncherWin::~LauncherWin() {
    removeListeners();
}

void LauncherWin::useModel(DataManager* model, DatabaseManager* store) {
    model_ = model;
    store_ = store;
}

DataManager& LauncherWin::model() const {
    return model_ ? *model_ : DataManager::shared();
}

DatabaseManager& LauncherWin::store() const {
    return store_ ? *store_ : DatabaseManager::shared();
}

SpaceManager& LauncherWin::spaces() const {
    return spaces_ ? *spaces_ : SpaceManager::shared();
}

LauncherView* LauncherWin::rootView() const {
    return static_cast<LauncherView*>(root_.data());
}

LauncherMode LauncherWin::mode() const {
    return model().launcherMode();
}

QString LauncherWin::windowTitle() {
    return AppIdentity::appName() + launcherTitle();
}

bool LauncherWin::settingsWindowOpen() const {
    return LauncherSettingWin::shared().window() != nullptr;
}

void LauncherWin::toggle(LauncherMode requested, bool debounce) {
    ToggleState state;
    state.current = mode();
    state.onShow = onShow_;
    state.hasWindow = open_;
    state.isHiding = isHiding_;
    state.now = Clock::shared().now();
    state.lastShowTime = lastShowTime_;
    state.lastHideTime = lastHideTime_;
    switch (toggleAction(state, requested, debounce)) {
    case ToggleAction::nothing:
        return;
    case ToggleAction::hide:
        hide(true);
        return;
    case ToggleAction::switchMode:
        model().setLauncherMode(requested);
        return;
    case ToggleAction::show:
        show(requested, true);
        return;
    }
}

void LauncherWin::show(LauncherMode requested, bool animate) {
    showFor(requested, animate, true);
}

void LauncherWin::showAsPreview() {
    showFor(LauncherMode::launcher, true, false);
}

void LauncherWin::showFor(LauncherMode requested, bool animate, bool toFront) {
    const LauncherMode before = mode();
    const bool betweenPanelsAndSearch =
        (before == LauncherMode::launcher && requested == LauncherMode::search) ||
        (before == LauncherMode::search && requested == LauncherMode::launcher);
    if (requested != before && !betweenPanelsAndSearch) model().setLauncherMode(requested);
    NotificationCenter::shared().post(QStringLiteral("FunctionExecuted"),
                                      {{QStringLiteral("source"), launcherTitle()}});
    lastShowTime_ = Clock::shared().now();

    const LauncherMode current = mode();
    const bool existed = open_;
    if (!existed) {
        const bool kept = !window_.isNull();
        if (!kept && !createWindow()) return;
        open_ = true;
        // A kept window's views start the showing as new ones would.
        if (kept) {
            static_cast<LauncherSurface*>(window_.data())->armFirstPaint();
            rootView()->prepareForShow();
        }
    }

    if (requested != before && existed && onShow_) {
        if (before == LauncherMode::launcher && requested == LauncherMode::search)
            expandToSearchFrame();
        else if (before == LauncherMode::search && requested == LauncherMode::launcher)
            restoreLauncherFrame();
        return;
    }
    if (requested != before && betweenPanelsAndSearch) model().setLauncherMode(requested);
    placeForMode(requested, current);
    lastWindowSize_ = QSize();
    if (toFront) activate();

    const bool fadeIn = !existed || (requested != before && !onShow_);
    if (!fadeIn) return;
    // Started now, not a turn later: the window maps while this turn's events are handled.
    QPointer<QWidget> window = window_;
    AnimationWindow::shared().show(
        window.data(),
        [self = QPointer<LauncherWin>(this), window, requested, toFront] {
            if (self && window && window == self->window_ && self->open_) self->didShow(requested, toFront);
        },
        animate, kFadeIn, toFront);
}

void LauncherWin::placeForMode(LauncherMode requested, LauncherMode current) {
    QWidget* window = window_.data();
    if (requested == LauncherMode::search) {
        if (const auto frame = visibleFrameUnderPointer()) {
            window->setGeometry(*frame);
            placedIn_ = frame;
        }
    } else if (requested == LauncherMode::launcher && current == LauncherMode::search &&
               savedLauncherFrame_) {
        window->setGeometry(*savedLauncherFrame_);
    } else {
        const QSize size = contentSize();
        if (const auto frame = visibleFrameUnderPointer()) {
            window->setGeometry(centeredFrame(QSizeF(size), QRectF(*frame)).toAlignedRect());
            placedIn_ = frame;
        } else {
            window->resize(size);
        }
    }
    applyMask();
}

QSize LauncherWin::contentSize() {
    if (!root_) return {};
    const auto frame = visibleFrameUnderPointer();
    if (frame) rootView()->setMaxSize(frame->size());
    QSize size = root_->sizeHint();
    if (frame) size = clampedToVisible(QSizeF(size), QRectF(*frame)).toSize();
    return size;
}

void LauncherWin::takeShownPosition() {
    if (!window_ || !window_->isVisible()) return;
    // Qt asks where the window is as the window manager reparents it, and can be told the new
    // frame's place before that frame is moved where the window asked to be; nothing corrects it.
    const auto shown = WindowSystem::shared()->window(WindowNumber(window_->winId()));
    if (!shown || !shown->onScreen) return;
    // Of another size, the server's frame is one the window has since asked to leave (measured
    // again before its first paint): the window manager has yet to carry out the new one.
    const QRect server =
        QRectF(toPoints(shown->bounds.topLeft()), toPoints(shown->bounds.bottomRight())).toRect();
    if (std::abs(server.width() - window_->width()) > 2 || std::abs(server.height() - window_->height()) > 2)
        return;
    if ((server.topLeft() - window_->pos()).manhattanLength() > 2) window_->move(server.topLeft());
}

void LauncherWin::applyMask() {
    if (!window_) return;
    // Without a compositor the window cannot be transparent: its corners are cut instead.
    if (Compositor::isRunning()) {
        window_->clearMask();
        return;
    }
    window_->setMask(kit::roundedWindowMask(window_->size(), kWinCornerRadius));
}

bool LauncherWin::createWindow() {
    if (window_) return true;
    QPointer<LauncherWin> self(this);
    auto* window = new LauncherSurface([self] {
        // After the paint in hand: a window moved from inside its paint (onto another screen)
        // can have its backing store replaced under that paint.
        MainQueue::async(self, [self] {
            if (!self) return;
            self->takeShownPosition();
            emit self->firstPainted();
        });
    });
    if (Compositor::isRunning()) window->setAttribute(Qt::WA_TranslucentBackground);
    // The background blur setting, where the desktop blurs behind windows.
    BehindWindowBlur::keep(window, kWinCornerRadius,
                           [] { return LauncherTheme::fromDefaults().drawnBackgroundBlur() > 0; });
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetNoConstraint); // the holder sizes the window, not the layout
    // Given the screen now, so that a long row builds only the columns that screen shows.
    const auto frame = visibleFrameUnderPointer();
    auto* root =
        new LauncherView(model(), store(), window, frame ? std::optional(frame->size()) : std::nullopt);
    connect(root, &LauncherView::painted, window, [window] { window->notePainted(); });
    layout->addWidget(root);
    const QString title = windowTitle();
    if (!title.isEmpty()) window->setWindowTitle(title);
    window_ = window;
    root_ = root;
    OwnWindowRegistry::add(window->winId(), kRole, title);
    return true; // sized by the placement that follows
}

void LauncherWin::activate() {
    if (!window_) return;
    window_->raise();
    window_->activateWindow();
    // Through the window manager, so its focus-stealing prevention leaves the search focused.
    if (window_->isVisible()) WindowSystem::shared()->raiseWindow(WindowNumber(window_->winId()));
}

void LauncherWin::didShow(LauncherMode requested, bool toFront) {
    installListeners();
    onShow_ = true;
    if (!toFront) return;
    MainQueue::async(this, [this, requested] {
        if (!open_ || !window_) return;
        activate();
        if (requested == LauncherMode::launcher || requested == LauncherMode::search)
            NotificationCenter::shared().post(QStringLiteral("ForceSearchFocus"));
    });
}

void LauncherWin::hide(bool animated) {
    if (!open_ || !window_ || isHiding_) return;
    lastHideTime_ = Clock::shared().now();
    isHiding_ = true;
    QPointer<QWidget> window = window_;
    MainQueue::async(this, [this, window, animated] {
        if (!window) return;
        AnimationWindow::shared().hide(
            window.data(),
            [self = QPointer<LauncherWin>(this)] {
                if (self) self->closeThen();
            },
            animated, kFadeOut);
    });
}

void LauncherWin::hideIfShown() {
    if (onShow_) hide(false);
}

void LauncherWin::closeThen() {
    removeListeners();
    onShow_ = false;
    isHiding_ = false;
    savedLauncherFrame_.reset();
    frameAnimation_.stop();
    layoutTimer_.reset();
    if (!open_) return;
    open_ = false;
    // Put away, not destroyed: the next show reuses the native window and the views (and the
    // apps list keeps its icons).
    if (QWidget* window = window_.data()) window->hide();
    if (LauncherView* root = rootView()) root->wasHidden();
    emit closed();
}

void LauncherWin::close() {
    removeListeners();
    frameAnimation_.stop();
    layoutTimer_.reset();
    if (QWidget* window = window_.data()) {
        OwnWindowRegistry::remove(window->winId());
        // A hide can come while one of its tiles runs a drag (a hotkey, another feature): the
        // window and the tile stay until that drag's loop has returned.
        panelwidgets::retire(window);
    }
    window_.clear();
    root_.clear();
    open_ = false;
    onShow_ = false;
    isHiding_ = false;
    emit closed();
}

void LauncherWin::updateLayout(bool delayed, bool force) {
    if (!open_ || !window_ || (!window_->isVisible() && !force)) return;
    auto step = [self = QPointer<LauncherWin>(this)] {
        if (self) self->recenterIfSizeChanged();
    };
    if (delayed)
        layoutTimer_ = Clock::shared().singleShot(0.1, step);
    else
        MainQueue::async(this, step);
}

void LauncherWin::recenterIfSizeChanged() {
    if (!open_ || !window_ || !root_ || mode() == LauncherMode::search) return;
    const QSize size = contentSize();
    if (size.isEmpty() || (size == lastWindowSize_ && window_->size() == size)) return;
    lastWindowSize_ = size;
    if (const auto frame = visibleFrameUnderPointer()) {
        window_->setGeometry(centeredFrame(QSizeF(size), QRectF(*frame)).toAlignedRect());
        placedIn_ = frame;
    } else
        window_->resize(size);
    applyMask();
}

void LauncherWin::animateFrame(const QRect& target, std::function<void()> done) {
    QWidget* window = window_.data();
    if (!Compositor::isRunning()) {
        window->setGeometry(target);
        applyMask();
        window->setWindowOpacity(1.0);
        if (done) done();
        return;
    }
    const QRect from = window->geometry();
    QPointer<QWidget> guarded(window);
    frameAnimation_.start(
        kFrameAnimation, QEasingCurve::InOutQuad,
        [guarded, from, target](double t) {
            if (!guarded) return;
            guarded->setGeometry(QRect(int(lerp(from.x(), target.x(), t)), int(lerp(from.y(), target.y(), t)),
                                       int(lerp(from.width(), target.width(), t)),
                                       int(lerp(from.height(), target.height(), t))));
            guarded->setWindowOpacity(t);
        },
        [this, guarded, done = std::move(done)] {
            if (!guarded) return;
            applyMask();
            if (done) done();
        });
}

void LauncherWin::expandToSearchFrame() {
    savedLauncherFrame_ = window_->geometry();
    const auto target = visibleFrameUnderPointer();
    if (!target) return;
    placedIn_ = target;
    model().setContentOpacity(0);
    if (Compositor::isRunning()) window_->setWindowOpacity(0);
    model().setLauncherMode(LauncherMode::search);
    lastWindowSize_ = QSize();
    activate();
    animateFrame(*target, [this] { model().setContentOpacity(1.0); });
}

void LauncherWin::restoreLauncherFrame() {
    if (!savedLauncherFrame_) {
        model().setLauncherMode(LauncherMode::launcher);
        lastWindowSize_ = QSize();
        return;
    }
    model().setContentOpacity(0);
    if (Compositor::isRunning()) window_->setWindowOpacity(0);
    activate();
    animateFrame(*savedLauncherFrame_, [this] {
        model().setLauncherMode(LauncherMode::launcher);
        model().setContentOpacity(1.0);
        lastWindowSize_ = QSize();
        MainQueue::async(this, [this] {
            if (!open_ || !window_) return;
            activate();
            NotificationCenter::shared().post(QStringLiteral("ForceSearchFocus"));
        });
    });
}

void LauncherWin::installListeners() {
    removeListeners();
    QPointer<LauncherWin> self(this);
    mouseListener_ = std::make_shared<MouseListener>(
        std::vector<MouseEventType>{MouseEventType::leftDown, MouseEventType::rightDown},
        [self](MouseEventType, const InputEvent& event) -> const InputEvent* {
            return self ? self->handleMouseEvent(event) : &event;
        });
    InputEventManager::shared().addMouseListener(mouseListener_);
    qApp->installEventFilter(this);
    keyboardListener_ = InputEventManager::shared().addKeyboardListener(
        {KeyboardEventType::keyDown, KeyboardEventType::keyUp},
        [self](EventType type, const InputEvent& event) -> const InputEvent* {
            return self ? self->handleKeyEvent(event, type == EventType::KeyUp) : &event;
        });
}

bool LauncherWin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        watched->isWidgetType()) {
        // Only a window that Escape closes takes it from the launcher: a sheet, an alert, a menu.
        // Another window of ours holding the keyboard (a settings window the keyboard went back to
        // when a sheet closed) leaves the launcher's rule as any other program's window does.
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window != window_.data() && (qobject_cast<const QDialog*>(window) || window->isModal() ||
                                         window->windowType() == Qt::Popup)) {
            // The key listener and the window hear of the press in either order. Heard after the
            // key went up again (a quick tap), it belongs to no press still to come.
            if (escapeDown_) {
                escapeTaken_ = true;
            } else {
                sheetEscapeAhead_ = true;
                sheetEscapeTime_ = std::uint32_t(static_cast<QKeyEvent*>(event)->timestamp());
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void LauncherWin::removeListeners() {
    qApp->removeEventFilter(this);
    escapeTaken_ = false;
    escapeDown_ = false;
    sheetEscapeAhead_ = false;
    if (mouseListener_) InputEventManager::shared().removeMouseListener(mouseListener_);
    if (keyboardListener_) InputEventManager::shared().removeKeyboardListener(keyboardListener_);
    mouseListener_.reset();
    keyboardListener_.reset();
}

bool LauncherWin::pointInsideOwnDialog(const QPoint& point) const {
    // Our own dialogs and popups (a sheet, a context menu) sit outside the launcher's frame.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == window_ || !widget->isVisible()) continue;
        const Qt::WindowType type = widget->windowType();
        const bool dialogLike = type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup ||
                                type == Qt::Tool || widget->isModal();
        if (dialogLike && widget->frameGeometry().contains(point)) return true;
    }
    return false;
}

// A modal window of ours has the keys when it is in front, or when it is a sheet on the launcher.
// A sheet on another window (a settings window, maybe left on another workspace) does not.
bool LauncherWin::modalHoldsKeys() const {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || !widget->isModal()) continue;
        if (widget->isActiveWindow()) return true;
        for (QWidget* owner = widget->parentWidget(); owner; owner = owner->window()->parentWidget())
            if (owner->window() == window_) return true;
    }
    return false;
}

const InputEvent* LauncherWin::handleMouseEvent(const InputEvent& event) {
    ClickContext context;
    context.windowVisible = open_ && window_ && window_->isVisible();
    context.isHiding = isHiding_;
    context.settingsWindowOpen = settingsWindowOpen();
    context.dialogShowing = model().isDialogShowing();
    context.keepMode = QApplication::activePopupWidget() != nullptr;
    context.mode = mode();
    // Input locations are in the desktop's pixels, our windows' frames in Qt's points.
    const QPoint point = toPoints(event.location).toPoint();
    context.insideWindow = context.windowVisible && window_->frameGeometry().contains(point);
    context.insideOwnDialog = pointInsideOwnDialog(point);
    if (clickHidesLauncher(context))
        MainQueue::async(this, [this] {
            if (!isHiding_ && open_ && !QApplication::activePopupWidget()) hide(true);
        });
    return &event;
}

const InputEvent* LauncherWin::handleKeyEvent(const InputEvent& event, bool keyUp) {
    KeyContext context;
    context.windowVisible = open_ && window_ && window_->isVisible();
    context.isHiding = isHiding_;
    context.settingsWindowOpen = settingsWindowOpen();
    context.mode = mode();
    context.tabKey = readTabKeyType();
    if (event.keyCode == kLauncherKeyEscape) {
        // A tile's context menu, a sheet or an alert closes on the key-down: that Escape is
        // theirs, up and down, and the launcher beneath stays.
        const bool taken =
            QApplication::activePopupWidget() != nullptr || modalHoldsKeys() || model().isDialogShowing();
        // Qt may have given the key-down to the sheet (which closed) before this listener ran.
        if (!keyUp) {
            const bool sheetHadIt = sheetEscapeAhead_ && (event.serverTime == 0 || sheetEscapeTime_ == 0 ||
                                                          event.serverTime == sheetEscapeTime_);
            sheetEscapeAhead_ = false;
            escapeDown_ = true;
            escapeTaken_ = escapeTaken_ || taken || sheetHadIt;
        }
        context.menuHasEscape = taken || escapeTaken_;
        if (keyUp) {
            escapeTaken_ = false;
            escapeDown_ = false;
        }
    }
    const KeyDecision decision = keyDecision(context, event.keyCode, event.flags, keyUp);
    switch (decision.action) {
    case KeyAction::pass:
    case KeyAction::swallowOnly:
        break;
    case KeyAction::escapeInSearch:
        MainQueue::async(this,
                         [] { NotificationCenter::shared().post(QStringLiteral("SearchEscapePressed")); });
        break;
    case KeyAction::hideWindow:
        MainQueue::async(this, [this] { toggle(mode(), false); });
        break;
    case KeyAction::toLauncher:
        MainQueue::async(this, [this] { show(LauncherMode::launcher, false); });
        break;
    case KeyAction::toSearch:
        MainQueue::async(this, [this] { show(LauncherMode::search, false); });
        break;
    }
    return decision.swallow ? nullptr : &event;
}

void LauncherWin::handleFunctionExecuted(const QVariantMap& info) {
    // A missing entry, or one that is not text, counts as empty.
    auto text = [&info](const char* key) {
        const QVariant value = info.value(QString::fromLatin1(key));
        return value.typeId() == QMetaType::QString ? value.toString() : QString();
    };
    const QString source = text("source");
    const QString function = text("function");
    if (!functionExecutedHides(source, function, settingsWindowOpen(), onShow_, launcherTitle(),
                               localized(QStringLiteral("vantaloop.struct.feature.space.title"))))
        return;
    MainQueue::async(this, [this] { hide(true); });
}

bool LauncherWin::isLauncherWindow(std::uint64_t windowNumber, const std::optional<QString>& title) const {
    // Answered from the registry, so other threads never wait on the main thread.
    if (OwnWindowRegistry::containsRole(windowNumber, kRole)) return true;
    return title && OwnWindowRegistry::hasRoleTitled(kRole, *title);
}

} // namespace vl
