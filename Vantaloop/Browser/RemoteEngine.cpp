/*
 * Stands in for the page engine inside the app: each call on a page or on the engine becomes a
 * PageMessage on the wire, and answers come back through RemoteEngine::handle, which finds the
 * page by its id or the waiting callback by its ticket. A page registers in the engine's pages_ on
 * creation and takes itself out on destruction, so messages for a page that has gone find nothing.
 * State read by the getters is the last PageState received, except for a zoom still on its way.
 * When the wire closes, lose() answers what is pending, then tells the pages and last of all the
 * owner.
 */
#include "Browser/RemoteEngine.h"

#include "Browser/PageArea.h"

#include <QWidget>

#include <cmath>
#include <limits>
#include <utility>

namespace vl {

using Kind = PageMessage::Kind;

// Sends nothing itself: createPage() first registers the page and sends CreatePage, and only then
// calls plug(). Without an embedding the holder is a plain widget, area() is null and no callbacks
// are set.
RemotePage::RemotePage(RemoteEngine& engine, quint32 id, Events events, QWidget* parent)
    : engine_(&engine), id_(id), events_(std::move(events)),
      holder_(engine.embedding_ ? new PageArea(engine.embedding_, parent) : new QWidget(parent)) {
    PageArea* area = this->area();
    if (!area) return;
    // The area goes with this page (or before it, with its window): it never calls into a page
    // that has gone.
    area->onSlotResized = [this](QSize size) {
        PageMessage message;
        message.rect = QRect(QPoint(), size);
        send(Kind::Resize, message);
    };
    // The new number is not taken from the argument; plug() reads it back from the area and sends
    // size and window place again with it.
    area->onSlotWindowChanged = [this](WindowNumber) { plug(); };
    area->onBlockedChanged = [this](bool blocked) {
        PageMessage message;
        message.flag = blocked;
        send(Kind::SetBlocked, message);
    };
    area->onWindowPlaced = [this] { sendWindowPlace(); };
    area->onDrag = [this](const PageArea::Drag& drag) {
        PageMessage message;
        if (drag.step == PageArea::DragStep::Left) {
            send(Kind::DragLeft, message);
            return;
        }
        // The drag's point travels as the top left of a 1 by 1 rectangle, and the offered actions
        // as a number: copy (1) and move (2) together are sent as 3.0. The flag tells a step that
        // brings no data from one whose packed list is merely empty.
        message.rect = QRect(drag.point, QSize(1, 1));
        message.number = double(int(drag.actions));
        message.flag = drag.data != nullptr;
        if (drag.data) message.list = PageDragData::pack(*drag.data);
        send(drag.step == PageArea::DragStep::Dropped ? Kind::DropHere : Kind::DragOver, message);
    };
}

// The page leaves pages_ first, so no later message can reach it. The area's callbacks are cleared
// before the holder is deleted, because deleting it may fire them while this object is half
// destroyed.
RemotePage::~RemotePage() {
    if (engine_) {
        engine_->pages_.remove(id_);
        // A site clearing of this page is not answered any more, as with a page of this process.
        for (auto it = engine_->siteClearings_.begin(); it != engine_->siteClearings_.end();)
            it = it->page == id_ ? engine_->siteClearings_.erase(it) : std::next(it);
        send(Kind::DestroyPage);
    }
    if (PageArea* area = this->area()) {
        // Its end (focus out, the slot gone) is nothing the engine needs to hear of.
        area->onSlotResized = nullptr;
        area->onSlotWindowChanged = nullptr;
        area->onBlockedChanged = nullptr;
        area->onWindowPlaced = nullptr;
        area->onDrag = nullptr;
    }
    // The holder may already have been deleted by its parent widget; the QPointer is then null and
    // the delete does nothing.
    delete holder_.data();
}

QWidget* RemotePage::widget() {
    return holder_;
}

// Null both when the holder has gone with its window and when it is a plain widget, so callers
// must check the result.
PageArea* RemotePage::area() const {
    return qobject_cast<PageArea*>(holder_.data());
}

// Sends the slot before its size and the window's place, since both describe the slot just named.
// Runs at creation and again whenever the slot's window changes; does nothing once the engine is
// lost.
void RemotePage::plug() {
    PageArea* area = this->area();
    if (!area || lost_) return;
    PageMessage plug;
    plug.window = area->slotWindow();
    send(Kind::Plug, plug);
    // The slot fills the area (in the window's points, which the engine's process shares).
    PageMessage resize;
    resize.rect = QRect(QPoint(), area->size());
    send(Kind::Resize, resize);
    if (area->window()->isVisible()) sendWindowPlace();
}

void RemotePage::sendWindowPlace() {
    PageArea* area = this->area();
    if (!area) return;
    const PageArea::WindowPlace place = area->windowPlace();
    PageMessage hints;
    hints.rect = place.frame;
    hints.flag = place.keptAbove;
    hints.window = place.window;
    send(Kind::SetWindowHints, hints);
}

// Unlike handle(), this does not take over message.state: these messages concern the view only and
// leave the getters' values alone.
void RemotePage::handleWindowEvent(const PageMessage& message) {
    PageArea* area = this->area();
    if (!area || lost_) return;
    switch (message.kind) {
    // The range is tested before the cast, so an oversized number cannot be cut down to that of
    // some other window. Zero must not pass either, as lose() uses it to say that there is no
    // client.
    case Kind::PageWindow:
        // A number no window can have is no window of the page's.
        if (message.window > 1 && message.window <= std::numeric_limits<WindowNumber>::max())
            area->setClient(WindowNumber(message.window));
        return;
    case Kind::Pressed:
        area->pagePressed();
        return;
    case Kind::TabOut:
        area->tabOut(message.flag);
        return;
    case Kind::DragAnswer: {
        // One action the drag offers, or none.
        const int action = std::isfinite(message.number) ? int(message.number) : 0;
        // Exactly one action passes: 2.0 becomes Qt::MoveAction, while 3.0, copy and move
        // together, matches none of the three and becomes Qt::IgnoreAction. NaN and infinity were
        // already replaced by 0, as converting them to int is undefined.
        const bool one = action == Qt::CopyAction || action == Qt::MoveAction || action == Qt::LinkAction;
        area->setDragAnswer(one ? Qt::DropAction(action) : Qt::IgnoreAction);
        return;
    }
    default:
        return;
    }
}

// Stamps kind and page id on the message, so callers fill in only the fields their kind needs.
// After the engine's destruction engine_ is null and calls fall through silently.
void RemotePage::send(Kind kind, PageMessage message) {
    if (!engine_) return;
    message.kind = kind;
    message.page = id_;
    engine_->send(message);
}

void RemotePage::sendText(Kind kind, const QString& text) {
    PageMessage message;
    message.text = text;
    send(kind, message);
}

void RemotePage::load(const QUrl& url) {
    PageMessage message;
    message.url = url;
    send(Kind::Load, message);
}

void RemotePage::showHtml(const QString& html) {
    sendText(Kind::ShowHtml, html);
}

void RemotePage::replaceErrorPage(const QString& html) {
    sendText(Kind::ReplaceErrorPage, html);
}

void RemotePage::back() {
    send(Kind::Back);
}

void RemotePage::forward() {
    send(Kind::Forward);
}

void RemotePage::reload() {
    send(Kind::Reload);
}

void RemotePage::stop() {
    send(Kind::Stop);
}

void RemotePage::setZoom(double factor) {
    // Read back at once; the engine's next event confirms it.
    state_.zoom = factor;
    // Counted so that follow() can tell events sent before this zoom was applied from later ones.
    ++zoomsSent_;
    PageMessage message;
    message.number = factor;
    send(Kind::SetZoom, message);
}

void RemotePage::setUserAgent(const QString& userAgent) {
    sendText(Kind::SetUserAgent, userAgent);
}

QString RemotePage::engineUserAgent() const {
    return engine_ ? engine_->engineUserAgent() : QString();
}

// Takes two round trips under one ticket: AskCookieDomains brings CookieDomains, which is answered
// with ClearSite, and SiteCleared finally runs `done`. On a lost engine `done` runs before this
// returns, so callers must be ready for that.
void RemotePage::clearSiteData(std::function<bool(const QString& cookieDomain)> cookieMatches,
                               std::function<void()> done) {
    // The engine lists the cookie domains, the app picks with `cookieMatches`, the engine
    // removes those and the page's storage.
    if (!engine_ || lost_) {
        if (done) done();
        return;
    }
    const quint32 ticket = engine_->newTicket();
    engine_->siteClearings_.insert(ticket, {id_, std::move(cookieMatches), std::move(done)});
    PageMessage message;
    message.ticket = ticket;
    send(Kind::AskCookieDomains, message);
}

// Takes the engine's state but keeps the local zoom while the engine lags behind. With 1.25 and
// then 1.5 set, zoomsSent_ is 2: an event with zoomsApplied 1 still reports 1.25 and the getter
// stays at 1.5; from zoomsApplied 2 on, the engine's value counts.
void RemotePage::follow(const PageState& state) {
    const double zoom = state_.zoom;
    state_ = state;
    if (state.zoomsApplied < zoomsSent_) state_.zoom = zoom;
}

// The state is taken over before the event is passed on, so a handler that calls url() or
// canGoBack() sees the values belonging to that event.
void RemotePage::handle(const PageMessage& message) {
    follow(message.state);
    // The handler may destroy this page: nothing of it is touched after.
    switch (message.kind) {
    case Kind::LoadStarted:
        // Set before the handler runs, as the page may be gone afterwards. lose() uses it to
        // decide whether a load still needs its end reported.
        loading_ = true;
        if (events_.loadStarted) events_.loadStarted();
        return;
    case Kind::LoadFinished:
        loading_ = false;
        if (events_.loadFinished) events_.loadFinished(message.flag);
        return;
    case Kind::TunnelFailed:
        if (events_.tunnelFailed) events_.tunnelFailed(message.url);
        return;
    case Kind::NavigationChanged:
        if (events_.navigationChanged) events_.navigationChanged();
        return;
    case Kind::NewWindowRequested:
        if (events_.newWindowRequested) events_.newWindowRequested(message.url, message.flag);
        return;
    case Kind::ExternalSchemeRequested:
        if (events_.externalSchemeRequested) events_.externalSchemeRequested(message.url, message.flag);
        return;
    case Kind::PageModal:
        // The area is told first, since the event handler after it may destroy the page.
        if (PageArea* area = this->area()) area->setPageModal(message.flag);
        if (events_.pageModal) events_.pageModal(message.flag);
        return;
    default:
        return;
    }
}

// Reports loadFinished(false) only if a load was under way, and as its last step, because the
// handler may destroy the page. Setting lost_ stops plug() and window events, and makes
// clearSiteData() answer at once.
void RemotePage::lose() {
    lost_ = true;
    // Its window went with the engine's process.
    if (PageArea* area = this->area()) area->setClient(0);
    state_.canGoBack = state_.canGoForward = false;
    if (!std::exchange(loading_, false)) return;
    if (events_.loadFinished) events_.loadFinished(false);
}

RemoteEngine::RemoteEngine(int socketDescriptor, QObject* parent)
    : RemoteEngine(new PageWire(socketDescriptor), parent) {}

RemoteEngine::RemoteEngine(PageWire* wire, QObject* parent) : QObject(parent), wire_(wire) {
    // Makes the wire a child of the engine, which therefore deletes it.
    wire_->setParent(this);
    wire_->onMessage = [this](const PageMessage& message) { handle(message); };
    wire_->onClosed = [this] { lose(); };
    // A wire closed from the start only sets the flag: no onLost can have been assigned yet, so
    // lose() is not run. createPage() then returns null.
    if (!wire_->isOpen()) lost_ = true;
}

// The wire, being a child, is deleted only by QObject's destructor, when this class's members are
// already gone; its callbacks must be cut here so that they cannot reach them.
RemoteEngine::~RemoteEngine() {
    wire_->onClosed = nullptr;
    wire_->onMessage = nullptr;
    // Pages that outlive the engine stay inert.
    for (RemotePage* page : std::as_const(pages_))
        page->engine_ = nullptr;
}

void RemoteEngine::send(const PageMessage& message) {
    wire_->send(message);
}

// The caller owns the page; pages_ keeps a bare pointer that the page's destructor removes.
// CreatePage has to go out before plug(), whose messages already carry the new id. Returns null
// once the engine is lost.
std::unique_ptr<BrowserPage> RemoteEngine::createPage(bool proxied, BrowserPage::Events events,
                                                      QWidget* parent) {
    if (lost_) return nullptr;
    const quint32 id = nextPage_++;
    auto page = std::make_unique<RemotePage>(*this, id, std::move(events), parent);
    pages_.insert(id, page.get());
    PageMessage message;
    message.kind = Kind::CreatePage;
    message.page = id;
    message.flag = proxied;
    send(message);
    page->plug();
    return page;
}

void RemoteEngine::clearAllData(std::function<void(bool cleared)> done) {
    if (lost_) {
        if (done) done(false);
        return;
    }
    const quint32 ticket = newTicket();
    allClearings_.insert(ticket, std::move(done));
    PageMessage message;
    message.kind = Kind::ClearAll;
    message.ticket = ticket;
    send(message);
}

void RemoteEngine::handle(const PageMessage& message) {
    switch (message.kind) {
    case Kind::EngineUp:
        engineUserAgent_ = message.text;
        // up_ is set before the call, so a repeated EngineUp updates the user agent but does not
        // run onUp again.
        if (!std::exchange(up_, true) && onUp) onUp();
        return;
    // A failure reported after EngineUp does not reach onFailed; the wire is closed in either
    // case.
    case Kind::EngineFailed:
        if (!up_ && onFailed) onFailed(message.text);
        wire_->close();
        return;
    case Kind::LogLine:
        if (onLogLine) onLogLine(message.text);
        return;
    case Kind::LoadStarted:
    case Kind::LoadFinished:
    case Kind::TunnelFailed:
    case Kind::NavigationChanged:
    case Kind::NewWindowRequested:
    case Kind::ExternalSchemeRequested:
    case Kind::PageModal:
        // An event of a page destroyed meanwhile crossed its destruction.
        if (RemotePage* page = pages_.value(message.page)) page->handle(message);
        return;
    case Kind::PageWindow:
    case Kind::Pressed:
    case Kind::TabOut:
    case Kind::DragAnswer:
        if (RemotePage* page = pages_.value(message.page)) page->handleWindowEvent(message);
        return;
    case Kind::PageDrag:
        // Also when the page went meanwhile: our windows take drops again either way.
        if (!message.flag && embedding_) embedding_->clientDragDone();
        return;
    // Each request gets a DownloadChosen under its own ticket. With no page or no handler to ask,
    // it goes back at once with no path in it.
    case Kind::DownloadRequested: {
        RemotePage* page = pages_.value(message.page);
        if (!page || !page->events_.downloadRequested) {
            PageMessage cancel;
            cancel.kind = Kind::DownloadChosen;
            cancel.ticket = message.ticket;
            send(cancel);
            return;
        }
        // Recorded before the handler is called, since the handler may answer on the spot and an
        // answer whose ticket is not in the set is dropped.
        downloads_.insert(message.ticket);
        page->follow(message.state);
        // Answered once: a second answer, or one after the engine has gone, is dropped.
        const QPointer<RemoteEngine> self(this);
        // The callback holds the engine and the ticket but not the page, so a path chosen after
        // the page was closed still gets through.
        page->events_.downloadRequested(message.text, [self, ticket = message.ticket](const QString& path) {
            if (!self || !self->downloads_.remove(ticket)) return;
            PageMessage chosen;
            chosen.kind = Kind::DownloadChosen;
            chosen.ticket = ticket;
            chosen.text = path;
            self->send(chosen);
        });
        return;
    }
    case Kind::CookieDomains: {
        const auto found = siteClearings_.find(message.ticket);
        if (found == siteClearings_.end()) return;
        PageMessage clear;
        clear.kind = Kind::ClearSite;
        clear.page = found->page;
        clear.ticket = message.ticket;
        // A copy, because the callback may destroy the page, whose destructor erases this entry
        // and would leave `found` dangling. The entry otherwise stays in place until SiteCleared.
        const auto matches = found->cookieMatches;
        // Each domain once, however often the engine names it.
        const QSet<QString> domains(message.list.begin(), message.list.end());
        for (const QString& domain : domains)
            if (matches && matches(domain)) clear.list.append(domain);
        // Sent even when no domain matched, as the page's storage is still to be removed.
        send(clear);
        return;
    }
    case Kind::SiteCleared: {
        // Taken out before it is called, so the callback may start another clearing. An unknown
        // ticket yields an empty function and nothing runs.
        const std::function<void()> done = siteClearings_.take(message.ticket).done;
        if (done) done();
        return;
    }
    case Kind::AllCleared: {
        const std::function<void(bool)> done = allClearings_.take(message.ticket);
        if (done) done(message.flag);
        return;
    }
    default:
        // The engine never sends the app's calls.
        wire_->close();
        return;
    }
}

// lost_ is set before any callback runs, so one that calls createPage() or clearAllData() gets its
// refusal at once instead of adding to what is being wound up. onLost comes last.
void RemoteEngine::lose() {
    lost_ = true;
    up_ = false;
    // A drag of the engine's ended with its process.
    if (embedding_) embedding_->clientDragDone();
    downloads_.clear();
    // Everything still pending is answered: as failed where the answer can say so.
    const auto sites = std::exchange(siteClearings_, {});
    // Walks a local copy, since a callback may destroy a page and so erase from siteClearings_
    // during the loop.
    for (const SiteClearing& clearing : sites)
        if (clearing.done) clearing.done();
    const auto clearings = std::exchange(allClearings_, {});
    for (const auto& done : clearings)
        if (done) done(false);
    // A page's handler may destroy other pages: each is looked up again.
    const QList<quint32> ids = pages_.keys();
    for (quint32 id : ids)
        if (RemotePage* page = pages_.value(id)) page->lose();
    if (onLost) onLost();
}

} // namespace vl
