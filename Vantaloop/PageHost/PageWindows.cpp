#include "PageHost/PageWindows.h"

#include "PageHost/PageHolder.h"
#include "Platform/EmbeddedWindow.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <limits>
#include <utility>

namespace vl::pagehost {

using Kind = PageMessage::Kind;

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
    default:
        // The browser window's frame and level for the page's own windows: not used yet.
        return;
    }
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
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        break;
    default:
        return false;
    }
    // Seen once per event on the page's window, before the view gets it.
    if (!watched->isWindowType()) return false;
    quint32 id = 0;
    Page* page = pageOfWindow(watched, &id);
    if (!page) return false;
    if (page->blocked) return true;
    // The app gives the page its keyboard focus: the press went to this process, not the app.
    if (event->type() == QEvent::MouseButtonPress) sendPlain(id, Kind::Pressed);
    return false;
}

} // namespace vl::pagehost
