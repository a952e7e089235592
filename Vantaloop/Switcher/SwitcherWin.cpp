#include "Switcher/SwitcherWin.h"
#include "Platform/ScreenPoints.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/OwnWindowRegistry.h"
#include "Components/AnimationWindow.h"
#include "Components/BehindWindowBlur.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/ScreenManager.h"
#include "Switcher/SwitcherManager.h"
#include "Switcher/SwitcherView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace vl {

namespace {
const QString role = QStringLiteral("SwitcherWin");

QString panelSource() {
    return localized("vantaloop.struct.feature.switcher.title");
}

QString panelTitle() {
    return AppIdentity::appName() + panelSource();
}

// The kept panel window. The window manager leaves it alone, as the other overlays: it maps at
// once, without the manager's framing of a new window, which took longer than the rest of an
// opening; it stands over full-screen windows; and it never takes the keyboard from the front
// window (the held shortcut drives it; the window chosen is activated as it closes). Being
// closed from outside hides the panel the usual way, so the model learns of it and the window
// stays for the next opening.
class SwitcherPanelWindow final : public BorderlessKeyWindow {
public:
    SwitcherPanelWindow()
        : BorderlessKeyWindow(nullptr, Qt::WindowStaysOnTopHint | Qt::Tool | Qt::X11BypassWindowManagerHint |
                                           Qt::WindowDoesNotAcceptFocus) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        if (SwitcherWin::shared().isShown()) MainQueue::async([] { SwitcherManager::shared().hide(); });
    }
};
} // namespace

SwitcherWin& SwitcherWin::shared() {
    static SwitcherWin instance;
    return instance;
}

SwitcherWin::SwitcherWin() {
    functionExecuted_ =
        NotificationCenter::shared().observe("FunctionExecuted", [this](const QVariantMap& info) {
            // Another feature opened something: the panel gives way. Its own announcement does not count.
            if (!shown_ || info.value("source").toString() == panelSource()) return;
            MainQueue::async([] { SwitcherWin::shared().close(); });
        });
    // A right-button gesture begins; a stroke that drives the panel opens it again afterwards.
    gestureStarted_ = NotificationCenter::shared().observe("GestureStarted", [this](const QVariantMap&) {
        if (shown_) MainQueue::async([] { SwitcherWin::shared().close(); });
    });
    attach();
}

void SwitcherWin::attach() {
    SwitcherManager::shared().setPanel({
        [this] { return shown_; },
        [this](bool mouseMode, std::optional<QPointF> point, std::optional<QString> direction) {
            show(mouseMode, point, direction);
        },
        [this](std::function<void()> completion) { hide(std::move(completion)); },
        [this]() -> std::optional<QRectF> {
            if (!shown_ || !window_) return std::nullopt;
            return QRectF(window_->geometry());
        },
    });
}

bool SwitcherWin::isOwnWindow(std::uint64_t windowId) {
    return OwnWindowRegistry::containsRole(windowId, role);
}

QWidget& SwitcherWin::ensureWindow() {
    if (window_) return *window_;
    // Kept until release(); between openings it is only hidden.
    auto* window = new SwitcherPanelWindow;
    window->setAttribute(Qt::WA_TranslucentBackground);
    BehindWindowBlur::keep(window, 8); // the panel's material, where the desktop blurs
    window->setWindowTitle(panelTitle());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SwitcherView(SwitcherManager::shared(), window);
    layout->addWidget(view);
    window->setFixedSize(view->sizeHint());
    window_ = window;
    view_ = view;
    registerWindow();
    return *window;
}

void SwitcherWin::registerWindow() {
    // The title follows the language; the id is checked again in case the native window was made anew.
    const QString title = panelTitle();
    if (window_->windowTitle() != title) window_->setWindowTitle(title);
    const auto id = std::uint64_t(window_->winId());
    if (id == registeredId_) {
        OwnWindowRegistry::setTitle(id, title);
        return;
    }
    if (registeredId_ != 0) OwnWindowRegistry::remove(registeredId_);
    OwnWindowRegistry::add(id, role, title);
    registeredId_ = id;
}

void SwitcherWin::prepare() {
    ensureWindow();
}

void SwitcherWin::release() {
    stopMouseListener();
    ++opening_; // a hide still queued has nothing left to hide
    shown_ = false;
    if (registeredId_ != 0) OwnWindowRegistry::remove(registeredId_);
    registeredId_ = 0;
    if (window_) {
        window_->hide();
        window_->deleteLater();
    }
    window_.clear();
    view_.clear();
}

void SwitcherWin::show(bool mouseMode, std::optional<QPointF> point, std::optional<QString> direction) {
    NotificationCenter::shared().post("FunctionExecuted", {{"source", panelSource()}});
    if (shown_) return;
    QWidget& window = ensureWindow();
    shown_ = true;
    ++opening_;
    registerWindow();
    // Size and place the hidden window first, so it is mapped once, where it belongs; it is
    // never larger than the visible frame of its screen.
    const auto visible = visibleFrame(mouseMode, point);
    view_->relayout(visible ? std::optional(visible->size()) : std::nullopt);
    window.setFixedSize(view_->sizeHint());
    place(mouseMode, point, direction, visible);
    window.show();
    window.raise(); // above an overlay mapped since the last opening
    startMouseListener();
}

std::optional<QRectF> SwitcherWin::visibleFrame(bool mouseMode, std::optional<QPointF> point) {
    if (!mouseMode) {
        if (const auto screen = ScreenManager::screenUnderMouse())
            return screen->toPoints(screen->visibleFrame);
    } else {
        const QPointF anchor = point.value_or(QPointF(QCursor::pos()));
        if (auto* screen = QGuiApplication::screenAt(anchor.toPoint()))
            return QRectF(screen->availableGeometry());
    }
    if (auto* primary = QGuiApplication::primaryScreen()) return QRectF(primary->availableGeometry());
    return std::nullopt;
}

void SwitcherWin::place(bool mouseMode, std::optional<QPointF> point, const std::optional<QString>& direction,
                        const std::optional<QRectF>& visible) {
    QWidget* window = window_.data();
    if (!mouseMode) {
        if (auto screen = ScreenManager::screenUnderMouse();
            screen && ScreenManager::centerWindow(*window, *screen))
            return;
        if (visible) window->move((visible->center() - QRectF(window->rect()).center()).toPoint());
        return;
    }
    const QPointF anchor = point.value_or(QPointF(QCursor::pos()));
    window->move(
        switcherOrigin(anchor, QSizeF(window->size()), direction.value_or(QString()), visible).toPoint());
}

void SwitcherWin::hide(std::function<void()> completion) {
    if (!shown_) {
        if (completion) completion();
        return;
    }
    stopMouseListener();
    const std::uint64_t opening = opening_;
    MainQueue::async([this, opening, completion = std::move(completion)] {
        if (shown_ && opening == opening_) {
            shown_ = false;
            // Kept for the next opening; hidden through the helper so no fade can show it again.
            if (window_) AnimationWindow::shared().hide(window_, {}, false, 0);
        }
        if (completion) completion();
    });
}

void SwitcherWin::close() {
    hide();
}

void SwitcherWin::startMouseListener() {
    stopMouseListener();
    mouseListener_ = std::make_shared<MouseListener>(
        std::vector<MouseEventType>{MouseEventType::leftDown, MouseEventType::rightDown},
        [this](MouseEventType, const InputEvent& event) -> const InputEvent* {
            // A click outside the panel closes it and still reaches what is under it.
            if (shown_ && window_ && window_->isVisible() &&
                !window_->geometry().contains(toPoints(event.location).toPoint()))
                MainQueue::async([] { SwitcherWin::shared().hide(); });
            return &event;
        });
    InputEventManager::shared().addMouseListener(mouseListener_);
}

void SwitcherWin::stopMouseListener() {
    if (!mouseListener_) return;
    InputEventManager::shared().removeMouseListener(mouseListener_);
    mouseListener_.reset();
}

} // namespace vl
