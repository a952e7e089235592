#include "Switcher/SwitcherWin.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/OwnWindowRegistry.h"
#include "Components/AnimationWindow.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/ScreenManager.h"
#include "Switcher/SwitcherManager.h"
#include "Switcher/SwitcherView.h"

#include <QApplication>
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
} // namespace

SwitcherWin& SwitcherWin::shared() {
    static SwitcherWin instance;
    return instance;
}

SwitcherWin::SwitcherWin() {
    functionExecuted_ =
        NotificationCenter::shared().observe("FunctionExecuted", [this](const QVariantMap& info) {
            // Another feature opened something: the panel gives way. Its own announcement does not count.
            if (!window_ || info.value("source").toString() == panelSource()) return;
            MainQueue::async([] { SwitcherWin::shared().close(); });
        });
    SwitcherManager::shared().setPanel({
        [this] { return !window_.isNull(); },
        [this](bool mouseMode, std::optional<QPointF> point, std::optional<QString> direction) {
            show(mouseMode, point, direction);
        },
        [this](std::function<void()> completion) { hide(std::move(completion)); },
        [this]() -> std::optional<QRectF> {
            if (!window_) return std::nullopt;
            return QRectF(window_->geometry());
        },
    });
}

bool SwitcherWin::isOwnWindow(std::uint64_t windowId) {
    return OwnWindowRegistry::containsRole(windowId, role);
}

void SwitcherWin::show(bool mouseMode, std::optional<QPointF> point, std::optional<QString> direction) {
    NotificationCenter::shared().post("FunctionExecuted", {{"source", panelSource()}});
    if (window_) return;
    auto* window = new BorderlessKeyWindow(nullptr, Qt::WindowStaysOnTopHint | Qt::Tool);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAttribute(Qt::WA_TranslucentBackground);
    const QString title = AppIdentity::appName() + panelSource();
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SwitcherView(SwitcherManager::shared(), window);
    layout->addWidget(view);
    window->setFixedSize(view->sizeHint());
    window_ = window;
    view_ = view;
    OwnWindowRegistry::add(window->winId(), role, title);
    place(mouseMode, point, direction);
    AnimationWindow::shared().show(
        window, [window] { window->activateWindow(); }, false, 0.06);
    startMouseListener();
}

void SwitcherWin::place(bool mouseMode, std::optional<QPointF> point,
                        const std::optional<QString>& direction) {
    QWidget* window = window_.data();
    if (!mouseMode) {
        if (auto screen = ScreenManager::screenUnderMouse();
            screen && ScreenManager::centerWindow(*window, *screen))
            return;
        if (auto* primary = QGuiApplication::primaryScreen())
            window->move(primary->availableGeometry().center() - window->rect().center());
        return;
    }
    const QPointF anchor = point.value_or(QPointF(QCursor::pos()));
    std::optional<QRectF> visible;
    if (auto* screen = QGuiApplication::screenAt(anchor.toPoint()))
        visible = QRectF(screen->availableGeometry());
    else if (auto* primary = QGuiApplication::primaryScreen())
        visible = QRectF(primary->availableGeometry());
    window->move(
        switcherOrigin(anchor, QSizeF(window->size()), direction.value_or(QString()), visible).toPoint());
}

void SwitcherWin::hide(std::function<void()> completion) {
    if (!window_) {
        if (completion) completion();
        return;
    }
    stopMouseListener();
    QPointer<QWidget> window = window_;
    MainQueue::async([this, window, completion = std::move(completion)] {
        if (window) {
            OwnWindowRegistry::remove(window->winId());
            window->close(); // deletes itself later
        }
        window_.clear();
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
            if (window_ && window_->isVisible() && !window_->geometry().contains(event.location.toPoint()))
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
