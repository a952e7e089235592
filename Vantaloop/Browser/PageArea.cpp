#include "Browser/PageArea.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QScreen>

#include <utility>

namespace vl {

PageArea::PageArea(std::shared_ptr<EmbeddedClient> embedding, QWidget* parent)
    : QWidget(parent), embedding_(std::move(embedding)), slot_(new QWidget(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // The slot never takes focus itself: a click on it focuses this area.
    slot_->setFocusPolicy(Qt::NoFocus);
    // Native alone: native ancestors would make their siblings native too (the window's toolbar,
    // its grip), each one more window of the desktop's.
    slot_->setAttribute(Qt::WA_DontCreateNativeAncestors);
    slot_->setAttribute(Qt::WA_NativeWindow);
    slot_->installEventFilter(this);
    setAcceptDrops(true);
    watchWindow();
}

WindowNumber PageArea::slotWindow() {
    return WindowNumber(slot_->winId());
}

void PageArea::setClient(WindowNumber client) {
    client_ = client;
    if (!client_ || !embedding_) return;
    embedding_->adopt(client_, slotWindow());
    tellStanding();
}

void PageArea::pagePressed() {
    setFocus(Qt::MouseFocusReason);
}

void PageArea::setPageModal(bool up) {
    if (std::exchange(pageModal_, up) == up || up) return;
    tellStanding();
}

void PageArea::tabOut(bool forward) {
    // The window's focus widget, not hasFocus(): the page may leave while a popup of its own
    // holds the desktop's keyboard and our window is inactive.
    if (window()->focusWidget() != this) return;
    QWidget::focusNextPrevChild(forward);
}

bool PageArea::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Before QWidget::event, which would take Tab for the window's focus chain.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (client_ && embedding_)
            embedding_->sendKey(client_,
                                event->type() == QEvent::KeyPress ? EmbeddedClient::KeyAction::Press
                                                                  : EmbeddedClient::KeyAction::Release,
                                key->nativeScanCode(), key->nativeModifiers());
        event->accept();
        return true;
    }
    case QEvent::ParentChange:
        watchWindow();
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!onDrag || blocked_) {
            drop->ignore();
            return true;
        }
        const bool entering = event->type() == QEvent::DragEnter;
        if (entering) dragAnswer_ = Qt::IgnoreAction;
        // The point in the slot is the point in the page: its window fills the slot.
        Drag drag{event->type() == QEvent::Drop ? DragStep::Dropped : DragStep::Over,
                  slot_->mapFrom(this, drop->position().toPoint()), drop->possibleActions(),
                  entering || event->type() == QEvent::Drop ? drop->mimeData() : nullptr};
        // The page answers later: until it has, the drag is taken so that it keeps coming here.
        const Qt::DropAction answer = dragAnswer_;
        onDrag(drag);
        if (entering || (answer != Qt::IgnoreAction && (drop->possibleActions() & answer))) {
            if (!entering) drop->setDropAction(answer);
            drop->accept();
        } else {
            drop->ignore();
        }
        if (event->type() == QEvent::Drop) dragAnswer_ = Qt::IgnoreAction;
        return true;
    }
    case QEvent::DragLeave:
        if (onDrag) onDrag(Drag{DragStep::Left, {}, {}, nullptr});
        dragAnswer_ = Qt::IgnoreAction;
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PageArea::focusNextPrevChild(bool) {
    return false;
}

void PageArea::watchWindow() {
    QWidget* now = window();
    if (now == watchedWindow_) return;
    if (watchedWindow_) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = now;
    // Also when this area is a window of its own: a child hears of its window through the filter
    // alone (the activation events passed down to visible children are not counted again).
    now->installEventFilter(this);
}

bool PageArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == slot_) {
        if (event->type() == QEvent::Resize && onSlotResized)
            onSlotResized(static_cast<QResizeEvent*>(event)->size());
        // Also sent as the old one goes, without a new one yet.
        if (event->type() == QEvent::WinIdChange && slot_->internalWinId()) {
            if (onSlotWindowChanged) onSlotWindowChanged(WindowNumber(slot_->internalWinId()));
            // Its new embedder: told as a newly embedded client is, with the keyboard as it stands.
            if (client_) setClient(client_);
        }
        return false;
    }
    windowEvent(event->type());
    return false;
}

void PageArea::windowEvent(QEvent::Type type) {
    switch (type) {
    case QEvent::WindowActivate:
        tell(EmbeddedClient::Notice::WindowActivate);
        break;
    case QEvent::WindowDeactivate:
        tell(EmbeddedClient::Notice::WindowDeactivate);
        break;
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WinIdChange:
        windowPlaced();
        break;
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked: {
        const bool blocked = type == QEvent::WindowBlocked;
        if (blocked != blocked_) {
            blocked_ = blocked;
            if (onBlockedChanged) onBlockedChanged(blocked);
        }
        break;
    }
    default:
        break;
    }
}

void PageArea::windowPlaced() {
    // Hidden, the window has no place the page's windows could go over.
    if (onWindowPlaced && window()->isVisible() && window()->internalWinId()) onWindowPlaced();
}

PageArea::WindowPlace PageArea::windowPlace() const {
    const QWidget* top = window();
    WindowPlace place;
    place.window = WindowNumber(top->internalWinId());
    place.keptAbove = top->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    // Qt keeps a scaled screen's origin and multiplies offsets within it by the scale.
    const QRect points = top->frameGeometry();
    const QScreen* screen = top->screen();
    const QPoint origin = screen ? screen->geometry().topLeft() : QPoint();
    const qreal scale = top->devicePixelRatioF();
    place.frame = QRect(origin + (points.topLeft() - origin) * scale, points.size() * scale);
    return place;
}

void PageArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    slot_->setGeometry(rect());
}

void PageArea::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    tell(EmbeddedClient::Notice::FocusIn);
}

void PageArea::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    tell(EmbeddedClient::Notice::FocusOut);
}

void PageArea::tellStanding() {
    if (isActiveWindow()) tell(EmbeddedClient::Notice::WindowActivate);
    if (hasFocus()) tell(EmbeddedClient::Notice::FocusIn);
}

void PageArea::tell(EmbeddedClient::Notice notice) {
    // The toolkit takes its own request to activate the window (a click on it) for the
    // activation, also when the window manager gives the keyboard to the page's dialog instead.
    if (pageModal_ &&
        (notice == EmbeddedClient::Notice::WindowActivate || notice == EmbeddedClient::Notice::FocusIn))
        return;
    if (client_ && embedding_) embedding_->notify(client_, notice);
}

} // namespace vl
