/*
 * Draws the spinner card and manages the floating window around it during a restore. show builds
 * the window if needed, starts the animation and listens for Escape; hide stops both at once but
 * closes the window on a later turn of the main queue. A generation counter lets a new show
 * overrule a pending close. Clicks and Escape both end in requestCancel, which passes them on only
 * while the loader is animating.
 */
#include "Space/SpaceLoaderWin.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/OwnWindowRegistry.h"
#include "Base/ShownText.h"
#include "Components/KitStyle.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/ScreenManager.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vl {

namespace {
const QString role = QStringLiteral("SpaceLoader");
constexpr int spokes = 12;
constexpr double frameInterval = 1.0 / 12.0;
constexpr std::uint16_t escapeKeyCode = 53;
} // namespace

SpaceLoaderView::SpaceLoaderView(QWidget* parent) : QWidget(parent) {
    setFixedSize(size);
}

void SpaceLoaderView::setWaitingFor(const QString& appName) {
    if (appName == waitingFor_) return;
    waitingFor_ = appName;
    update();
}

QString SpaceLoaderView::waitingText() const {
    return waitingFor_.isEmpty() ? localized("space.loader.restoring")
                                 : localized("space.loader.waiting").arg(shownText(waitingFor_));
}

void SpaceLoaderView::mouseReleaseEvent(QMouseEvent* event) {
    // A press dragged off the card and released outside does not cancel.
    if (rect().contains(event->position().toPoint())) emit cancelRequested();
}

void SpaceLoaderView::setAnimating(bool animating) {
    // The active timer is itself the animation state. Starting twice therefore keeps the running
    // timer, and stopping leaves the phase where it was.
    if (animating == isAnimating()) return;
    if (!animating) {
        timer_.reset();
        return;
    }
    timer_ = Clock::shared().repeating(frameInterval, [this] {
        // Twelve steps at twelve per second make one turn a second.
        phase_ = (phase_ + 1) % spokes;
        update();
    });
}

void SpaceLoaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(8, 8, -8, -8);
    kit::paintRoundedRect(painter, card, 22, palette().color(QPalette::Window), kit::secondary(this, 0.25),
                          1.0);
    // Outside text (an application's name) is drawn as plain text, cut in the middle if long.
    const QRectF lines = card.adjusted(14, 0, -14, -12);
    QFont font = painter.font();
    painter.setPen(kit::primary(this));
    painter.drawText(QRectF(lines.left(), lines.bottom() - 44, lines.width(), 22), Qt::AlignCenter,
                     QFontMetrics(font).elidedText(waitingText(), Qt::ElideMiddle, int(lines.width())));
    font.setPointSizeF(font.pointSizeF() - 1);
    painter.setFont(font);
    painter.setPen(kit::secondary(this));
    painter.drawText(
        QRectF(lines.left(), lines.bottom() - 22, lines.width(), 22), Qt::AlignCenter,
        QFontMetrics(font).elidedText(localized("space.loader.cancel"), Qt::ElideRight, int(lines.width())));
    const QColor color = kit::accent(this);
    // The origin moves to the spinner's centre, so the rotations below turn around it and the
    // spokes reach from radius 22 to 38.
    painter.translate(card.center().x(), card.top() + 78);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the phase is the head; the ones behind it fade out.
        const int age = (phase_ - i + spokes) % spokes;
        // At phase 0, spoke 0 has age 0 and is opaque, spoke 11 has age 1 and an alpha of about
        // 0.93, and spoke 1 has age 11 and 0.25. Adding the spoke count before the remainder keeps
        // the age from going negative.
        QColor spoke = color;
        spoke.setAlphaF(1.0 - 0.75 * age / double(spokes - 1));
        // Saving and restoring the painter makes each angle count from the top instead of adding
        // to the previous spoke's.
        painter.save();
        painter.rotate(360.0 * i / spokes);
        kit::paintRoundedRect(painter, QRectF(-3, -38, 6, 16), 3, spoke);
        painter.restore();
    }
}

SpaceLoaderWin& SpaceLoaderWin::shared() {
    static SpaceLoaderWin instance;
    return instance;
}

SpaceLoaderWin::~SpaceLoaderWin() {
    // The shared instance is a static and can outlive the application object, without which a
    // widget must not be deleted.
    if (window_ && QCoreApplication::instance()) delete window_.data();
}

QString SpaceLoaderWin::windowTitle() {
    return AppIdentity::appName() + localized("vantaloop.struct.feature.space.title") + "Loader";
}

void SpaceLoaderWin::build() {
    auto* window = new QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                            Qt::WindowDoesNotAcceptFocus);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(windowTitle());
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new SpaceLoaderView(window);
    // A name set before the window existed was kept in the member and is handed over here.
    view->setWaitingFor(waitingFor_);
    layout->addWidget(view);
    // Queued: the cancel may end the restore, which hides and closes this window.
    QObject::connect(
        view, &SpaceLoaderView::cancelRequested, view, [this] { requestCancel(); }, Qt::QueuedConnection);
    window->setFixedSize(SpaceLoaderView::size);
    OwnWindowRegistry::add(window->winId(), role, window->windowTitle());
    // The id is copied now, because the handler runs while the window is being destroyed and can
    // no longer ask it.
    const auto id = window->winId();
    QObject::connect(window, &QObject::destroyed, [id] { OwnWindowRegistry::remove(id); });
    window_ = window;
    view_ = view;
}

void SpaceLoaderWin::show(bool) {
    // Makes a close still waiting in the queue stale. If hide captured generation 3, this raises
    // it to 4 and that close returns without touching the window.
    ++generation_;
    if (!window_) build();
    animating_ = true;
    view_->setAnimating(true);
    const auto screen = ScreenManager::screenUnderMouse();
    // Without a usable screen the window goes to the top-left corner rather than staying wherever
    // it was last.
    if (!screen || !ScreenManager::centerWindow(*window_, *screen)) window_->move(0, 0);
    window_->show();
    window_->raise();
    listenForEscape();
}

void SpaceLoaderWin::setWaitingFor(const QString& appName) {
    waitingFor_ = appName;
    if (view_) view_->setWaitingFor(appName);
}

void SpaceLoaderWin::listenForEscape() {
    // A second show without a hide in between must not register another listener or claim.
    if (escapeListener_) return;
    auto& input = InputEventManager::shared();
    escapeClaim_ = input.claimKey({escapeKeyCode, 0});
    escapeListener_ = input.addKeyboardListener(
        {KeyboardEventType::keyDown}, [this](EventType, const InputEvent& event) -> const InputEvent* {
            // Other keys, and Escape once the loader has stopped animating, are passed on; the
            // Escape that cancels is answered with null instead of the event.
            if (event.keyCode != escapeKeyCode || !animating_) return &event;
            // Never end the restore inside the tap's callback.
            MainQueue::async([this] { requestCancel(); });
            return nullptr;
        });
}

void SpaceLoaderWin::stopListeningForEscape() {
    escapeClaim_.reset();
    if (!escapeListener_) return;
    InputEventManager::shared().removeKeyboardListener(escapeListener_);
    escapeListener_.reset();
}

void SpaceLoaderWin::requestCancel() {
    // Both callers arrive here through a queue, so hide may have run since the click or key press.
    // Such a late request is dropped.
    if (animating_ && onCancel_) onCancel_();
}

void SpaceLoaderWin::hide(bool) {
    if (!window_) return;
    animating_ = false;
    view_->setAnimating(false);
    // Escape is given back at once, without waiting for the queued close.
    stopListeningForEscape();
    const int generation = generation_;
    MainQueue::async([this, generation] {
        // A show after this hide keeps the window.
        if (generation != generation_ || !window_) return;
        window_->close();
        // Closing deletes the widget later, from the event loop, so the pointers would stay set
        // for a while. Clearing them now makes the next show build a new window.
        window_.clear();
        view_.clear();
    });
}

bool SpaceLoaderWin::isOwnWindow(std::uint64_t windowNumber, const std::optional<QString>& title) {
    if (OwnWindowRegistry::containsRole(windowNumber, role)) return true;
    return title && OwnWindowRegistry::hasRoleTitled(role, *title);
}

} // namespace vl
