#include "PageHost/PageWindows.h"

#include "Browser/Engine/EnginePage.h"
#include "PageHost/PageHolder.h"
#include "Platform/EmbeddedWindow.h"

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace vl::pagehost {

using Kind = PageMessage::Kind;

namespace {

// The window manager's frame is not known before it maps the window: room for a title bar and
// borders, in the desktop's pixels (the window manager does not scale its frames).
const QMargins frameAllowance(8, 36, 8, 8);
// Larger than any desktop: a frame from the app beyond it is no frame.
constexpr int largestCoordinate = 1 << 20;
// Set on a page's modal window from its show until its first exposure.
constexpr const char* activateOnExpose = "vlActivateOnExpose";

QWidget* widgetOf(const QWindow* window) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->windowHandle() == window) return widget;
    return nullptr;
}

// A screen's points and the desktop's pixels: the same origin, the points scaled from there.
struct ScreenScale {
    QPoint origin;
    qreal factor = 1;
    QRect toPixels(const QRect& points) const {
        return QRect(origin + (points.topLeft() - origin) * factor, points.size() * factor);
    }
    QPoint toPoints(const QPoint& pixels) const { return origin + (pixels - origin) / factor; }
};

QScreen* screenAtPixel(const QPoint& pixel) {
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect points = screen->geometry();
        if (QRect(points.topLeft(), points.size() * screen->devicePixelRatio()).contains(pixel))
            return screen;
    }
    return QGuiApplication::primaryScreen();
}

// Centred on `opener` (in pixels), whole inside the work area of the screen it is on with the
// frame the window manager adds; smaller where it cannot be whole otherwise.
void placeOver(QWindow* window, const QRect& opener) {
    QScreen* screen = screenAtPixel(opener.center());
    if (!screen) return;
    const ScreenScale scale{screen->geometry().topLeft(), screen->devicePixelRatio()};
    const QRect area = scale.toPixels(screen->availableGeometry());
    const QSize wanted = window->size() * scale.factor;
    const QSize size = wanted.boundedTo(area.size().shrunkBy(frameAllowance));
    QRect framed(QPoint(), size.grownBy(frameAllowance));
    framed.moveCenter(opener.center());
    framed.moveLeft(std::clamp(framed.left(), area.left(), area.right() + 1 - framed.width()));
    framed.moveTop(std::clamp(framed.top(), area.top(), area.bottom() + 1 - framed.height()));
    // The toolkit places the window itself, not its frame, before the frame is known.
    const QRect client(scale.toPoints(framed.topLeft() + QPoint(frameAllowance.left(), frameAllowance.top())),
                       size / scale.factor);
    // A widget's window through the widget: it keeps its own geometry and would put it back.
    if (QWidget* widget = widgetOf(window))
        widget->setGeometry(client);
    else
        window->setGeometry(client);
}

} // namespace

PageWindows::PageWindows() {
    qApp->installEventFilter(this);
}

PageWindows::~PageWindows() {
    qApp->removeEventFilter(this);
}

QWidget* PageWindows::holderFor(quint32 id) {
    Page& page = pages_[id];
    page.holder = std::make_unique<PageHolder>();
    page.holder->onTabOut = [this, id](bool forward) { sendPlain(id, Kind::TabOut, forward); };
    page.holder->onWindowChanged = [this, id] {
        const auto found = pages_.find(id);
        if (found == pages_.end() || !found->second.plugged) return;
        Page& plugged = found->second;
        // The toolkit made the window anew as a top-level (it does when the engine's view first
        // composites): back into the slot before it is mapped.
        QWindow* window = plugged.holder->windowHandle();
        if (window && window->parent() != plugged.slot.get()) window->setParent(plugged.slot.get());
        reportWindow(id, plugged);
    };
    // Its native window exists from the start, unmapped: it is only ever mapped inside the slot.
    page.holder->winId();
    return page.holder.get();
}

void PageWindows::windowCall(quint32 id, const PageMessage& call) {
    const auto found = pages_.find(id);
    if (found == pages_.end()) return;
    Page& page = found->second;
    switch (call.kind) {
    case Kind::Plug:
        plug(id, page, call.window);
        return;
    case Kind::Resize:
        page.rect = call.rect;
        if (page.plugged) page.holder->setGeometry(page.rect);
        return;
    case Kind::SetBlocked:
        page.blocked = call.flag;
        return;
    case Kind::SetWindowHints:
        setOpener(page, call);
        return;
    case Kind::DragOver:
    case Kind::DragLeft:
    case Kind::DropHere:
        passDrag(id, page, call);
        return;
    default:
        return;
    }
}

void PageWindows::passDrag(quint32 id, Page& page, const PageMessage& step) {
    QWindow* window = page.plugged ? page.holder->windowHandle() : nullptr;
    auto deliver = [&](QEvent& drag) {
        const QScopedValueRollback<bool> passing(passingDrag_, true);
        QCoreApplication::sendEvent(window, &drag);
    };
    // The page has the drag only from the enter it was given: a leave without one would end a
    // drag of the page's own that is over it meanwhile.
    auto leave = [&] {
        if (window && page.dragData) {
            QDragLeaveEvent left;
            deliver(left);
        }
        page.dragData.reset();
    };
    if (step.kind == Kind::DragLeft) {
        leave();
        return;
    }
    // The app's data replaces what it sent before; data that breaks the rules ends the drag here.
    const bool entering = step.flag;
    std::unique_ptr<QMimeData> data = entering ? PageDragData::unpack(step.list) : nullptr;
    if (entering && !data) leave();
    const bool wasIn = page.dragData != nullptr;
    const QPoint point = step.rect.topLeft(); // in the page, in points
    const int offered = std::isfinite(step.number) ? int(step.number) : 0;
    const Qt::DropActions actions =
        Qt::DropActions(offered) & (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
    // A drag of this process's own that reached the app's window comes back here: the page has
    // it already, from its own window.
    if (!window || !(data || wasIn) || page.blocked || dragWatch_.dragging() ||
        !QRect(QPoint(), page.rect.size()).contains(point) || !actions) {
        leave();
        PageMessage answer;
        answer.kind = Kind::DragAnswer;
        if (send && step.kind == Kind::DragOver) send(id, answer);
        return;
    }
    if (!wasIn) {
        page.dragData = std::move(data);
        QDragEnterEvent entered(point, actions, page.dragData.get(), Qt::LeftButton, Qt::NoModifier);
        deliver(entered);
    } else if (data) {
        page.dragData->clear();
        for (const QString& type : data->formats())
            page.dragData->setData(type, data->data(type));
    }
    PageMessage answer;
    answer.kind = Kind::DragAnswer;
    if (step.kind == Kind::DropHere) {
        QDropEvent dropped(point, actions, page.dragData.get(), Qt::LeftButton, Qt::NoModifier);
        deliver(dropped);
        page.dragData.reset();
        return;
    }
    QDragMoveEvent moved(point, actions, page.dragData.get(), Qt::LeftButton, Qt::NoModifier);
    deliver(moved);
    if (moved.isAccepted()) answer.number = int(moved.dropAction());
    if (send) send(id, answer);
}

void PageWindows::setOpener(Page& page, const PageMessage& hints) {
    Opener& opener = page.opener;
    const QRect& frame = hints.rect;
    const bool sane = frame.width() > 0 && frame.height() > 0 && std::abs(frame.left()) < largestCoordinate &&
                      std::abs(frame.top()) < largestCoordinate && frame.width() < largestCoordinate &&
                      frame.height() < largestCoordinate;
    opener.frame = sane ? frame : QRect();
    opener.above = hints.flag;
    const quint64 current = opener.window ? quint64(opener.window->winId()) : 0;
    if (hints.window == current) return;
    opener.window.reset();
    if (hints.window == 0 || hints.window > std::numeric_limits<WindowNumber>::max() ||
        !EmbeddedWindow::shared()->exists(WindowNumber(hints.window)))
        return;
    opener.window.reset(QWindow::fromWinId(WId(hints.window)));
}

std::optional<quint32> PageWindows::ownerOf(const QWindow* window) const {
    // Up through the widgets' parents and, from a window without one, its transient parent; a
    // page's own window leads on to the page's view. Bounded: the chain comes from the toolkit.
    const QWidget* widget = widgetOf(window);
    for (int step = 0; step < 64; ++step) {
        if (!widget) {
            window = window ? window->transientParent() : nullptr;
            if (!window) break;
            widget = widgetOf(window);
            continue;
        }
        for (const auto& [id, page] : pages_)
            if (page.holder.get() == widget) return id;
        const QWidget* next = widget->parentWidget();
        if (!next) {
            for (engine::EnginePage* page : engine::EnginePage::all())
                if (page->opened(widget)) next = page->widget();
        }
        if (!next) window = widget->windowHandle();
        widget = next;
    }
    if (pages_.count(lastPressed_)) return lastPressed_;
    return std::nullopt;
}

void PageWindows::windowShowing(QWindow* window) {
    if (!window->isTopLevel()) return;
    const Qt::WindowType type = window->type();
    // Menus and tips stand where the toolkit puts them, outside the window manager's care.
    if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::ForeignWindow || type == Qt::Desktop ||
        (window->flags() & Qt::BypassWindowManagerHint))
        return;
    quint32 unused = 0;
    if (pageOfWindow(window, &unused)) return;
    const auto id = ownerOf(window);
    if (!id) return;
    Page& page = pages_.at(*id);
    Opener& opener = page.opener;
    if (opener.window) {
        // The window manager keeps a transient over its window and at its level; the toolkit
        // names the transient parent only for a window of a transient kind.
        if (type == Qt::Window) window->setFlags((window->flags() & ~Qt::WindowType_Mask) | Qt::Dialog);
        window->setTransientParent(opener.window.get());
    }
    window->setFlag(Qt::WindowStaysOnTopHint, opener.above);
    if (opener.frame.isValid()) placeOver(window, opener.frame);
    if (window->modality() == Qt::NonModal || page.modal.contains(window)) return;
    // Asked for once it is mapped (on its first exposure): the window manager gives it the keyboard
    // when the window it stands over has it, as the toolkit does for a modal dialog in-process.
    window->setProperty(activateOnExpose, true);
    page.modal.append(window);
    connect(window, &QObject::destroyed, this, [this, window] { windowGone(window); });
    if (page.modal.size() == 1) sendPlain(*id, Kind::PageModal, true);
}

void PageWindows::windowGone(const QWindow* window) {
    for (auto& [id, page] : pages_)
        if (page.modal.removeAll(window) && page.modal.isEmpty()) sendPlain(id, Kind::PageModal, false);
}

void PageWindows::plug(quint32 id, Page& page, quint64 slot) {
    if (slot == 0 || slot > std::numeric_limits<WindowNumber>::max() ||
        !EmbeddedWindow::shared()->exists(WindowNumber(slot)))
        return;
    std::unique_ptr<QWindow> foreign(QWindow::fromWinId(WId(slot)));
    if (!foreign) return;
    // Made a child of the slot while unmapped, then shown there: the window manager never sees
    // it. (Shown first and moved in after, it would be framed as a top-level for a moment.)
    page.holder->windowHandle()->setParent(foreign.get());
    std::swap(page.slot, foreign); // a slot it was in before goes only now that it has left it
    if (!page.rect.isEmpty()) page.holder->setGeometry(page.rect);
    page.holder->show();
    page.plugged = true;
    reportWindow(id, page);
}

void PageWindows::reportWindow(quint32 id, Page& page) {
    // On a later turn, with the window that holds then: the toolkit may make it anew again
    // meanwhile, even from inside what sending the report asks of the page.
    if (std::exchange(page.reportQueued, true)) return;
    QTimer::singleShot(0, this, [this, id] {
        const auto found = pages_.find(id);
        if (found == pages_.end()) return;
        Page& queued = found->second;
        queued.reportQueued = false;
        const quint64 window = queued.holder->internalWinId();
        if (!window || window == queued.reported) return;
        queued.reported = window;
        EmbeddedWindow::shared()->keepForEmbedder(WindowNumber(window));
        PageMessage event;
        event.kind = Kind::PageWindow;
        event.window = window;
        if (send) send(id, event);
    });
}

void PageWindows::sendPlain(quint32 id, Kind kind, bool flag) {
    PageMessage event;
    event.kind = kind;
    event.flag = flag;
    if (send) send(id, event);
}

void PageWindows::pageGoing(quint32 id) {
    const auto found = pages_.find(id);
    if (found == pages_.end()) return;
    found->second.holder->stopReporting();
    found->second.holder->hide();
    // Answered as cancelled: the call that shows each returns, and the page can go after it.
    const QList<const QWindow*> modal = found->second.modal;
    for (const QWindow* window : modal) {
        QWidget* widget = widgetOf(window);
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else if (widget)
            widget->close();
        else
            const_cast<QWindow*>(window)->close();
    }
}

void PageWindows::pageGone(quint32 id) {
    auto node = pages_.extract(id);
    if (node.empty()) return;
    // The holder (a child of the slot's window object) before the slot.
    node.mapped().holder.reset();
    node.mapped().slot.reset();
}

PageWindows::Page* PageWindows::pageOfWindow(const QObject* window, quint32* id) {
    for (auto& [pageId, page] : pages_)
        if (page.holder && page.holder->windowHandle() == window) {
            *id = pageId;
            return &page;
        }
    return nullptr;
}

bool PageWindows::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Show:
        // Sent to a window just before it is mapped.
        if (watched->isWindowType()) windowShowing(static_cast<QWindow*>(watched));
        return false;
    case QEvent::Hide:
        if (watched->isWindowType()) windowGone(static_cast<QWindow*>(watched));
        return false;
    case QEvent::Expose:
        if (watched->isWindowType() && watched->property(activateOnExpose).toBool() &&
            static_cast<QWindow*>(watched)->isExposed()) {
            watched->setProperty(activateOnExpose, QVariant());
            static_cast<QWindow*>(watched)->requestActivate();
        }
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::DragLeave:
    case QEvent::Drop:
        break;
    default:
        return false;
    }
    // Seen once per event on the page's window, before the view gets it.
    if (!watched->isWindowType()) return false;
    quint32 id = 0;
    Page* page = pageOfWindow(watched, &id);
    if (!page) return false;
    // A drag of this process's own over the page's window (the app's windows take others
    // until it stops them): once it leaves or ends the app takes drops again.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragLeave ||
        event->type() == QEvent::Drop) {
        // The app's own forwarded drags are not (passDrag sends them).
        if (!passingDrag_) sendPlain(id, Kind::PageDrag, event->type() == QEvent::DragEnter);
        return false;
    }
    if (page->blocked) return true;
    // The app gives the page its keyboard focus: the press went to this process, not the app.
    if (event->type() == QEvent::MouseButtonPress) {
        lastPressed_ = id;
        sendPlain(id, Kind::Pressed);
    }
    return false;
}

} // namespace vl::pagehost
