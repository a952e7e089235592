/*
 * Turns messages read from one page connection into calls on a browser engine, and the engine's
 * callbacks into messages sent back. Incoming messages enter through handle(), which looks up the
 * page by id and passes page calls on; page events leave through sendPageEvent(), which adds the
 * page's current state. A page goes in two steps: it leaves the table first, then waits in going_
 * until no event loop runs inside the one the server was made in. Download answers are held by
 * ticket until the app replies or goes away.
 */
#include "Browser/Engine/PageServer.h"

#include <QPointer>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <utility>

namespace vl {

using Kind = PageMessage::Kind;

PageServer::PageServer(BrowserEngine& engine, int socketDescriptor, QString engineUserAgent,
                       CookieDomains cookieDomains, QObject* parent)
    : PageServer(engine, new PageWire(socketDescriptor), std::move(engineUserAgent), std::move(cookieDomains),
                 nullptr, parent) {}

// The loop level taken here is the yardstick for finishGoing(): a server made at level 1 destroys
// pages at level 1 and holds them back at level 2. So it has to be made from within the loop that
// will serve it.
PageServer::PageServer(BrowserEngine& engine, PageWire* wire, QString engineUserAgent,
                       CookieDomains cookieDomains, PageEmbedding* embedding, QObject* parent)
    : QObject(parent), engine_(engine), wire_(wire), cookieDomains_(std::move(cookieDomains)),
      embedding_(embedding), loopLevel_(QThread::currentThread()->loopLevel()),
      goingLater_(new QTimer(this)) {
    // Looked at again now and then while a dialog's loop runs: it waits for a person's answer.
    goingLater_->setInterval(50);
    // Single shot, because finishGoing() starts it again at each look that still finds a nested
    // loop.
    goingLater_->setSingleShot(true);
    connect(goingLater_, &QTimer::timeout, this, &PageServer::finishGoing);
    // As a child the wire is deleted after the destructor's body has run, which still uses it.
    wire_->setParent(this);
    wire_->onMessage = [this](const PageMessage& message) { handle(message); };
    wire_->onClosed = [this] { appGone(); };
    PageMessage up;
    up.kind = Kind::EngineUp;
    up.text = std::move(engineUserAgent);
    wire_->send(up);
}

PageServer::~PageServer() {
    // The connection closing during destruction must not run appGone(), and with it the owner's
    // onAppGone.
    wire_->onClosed = nullptr;
    cancelDownloads();
    dropPages();
    // Whatever loop runs: nothing of the server may stay.
    loopLevel_ = std::numeric_limits<int>::max();
    // Pages that dropPages() had to leave in going_ under a nested loop are destroyed here, while
    // the embedding can still be told.
    finishGoing();
}

// The table is emptied before any callback runs, so an answer arriving from within one finds no
// ticket and nothing is answered twice. The empty path means cancel.
void PageServer::cancelDownloads() {
    // Downloads nobody will choose a place for any more.
    const auto pending = std::exchange(downloads_, {});
    for (const auto& choose : pending)
        if (choose) choose(QString());
}

void PageServer::dropPages() {
    // A page may still send an event while it goes: it finds none of the pages any more.
    auto pages = std::exchange(pages_, {});
    while (!pages.empty())
        destroy(pages.extract(pages.begin()));
}

// An id that is not in the table yields an empty node, so destroying a page twice does nothing.
void PageServer::destroyPage(quint32 id) {
    // Out of the table before it goes, for the events it may send as it goes.
    auto node = pages_.extract(id);
    if (!node.empty()) destroy(std::move(node));
}

void PageServer::destroy(Pages::node_type node) {
    const quint32 id = node.key();
    if (embedding_) embedding_->pageGoing(id);
    going_.push_back({id, std::move(node.mapped().page)});
    finishGoing();
}

void PageServer::finishGoing() {
    // With loopLevel_ at 1, a script's alert raises the level to 2 and the pages wait another 50
    // ms; back at 1 they go.
    if (QThread::currentThread()->loopLevel() > loopLevel_) {
        goingLater_->start();
        return;
    }
    // A page may send an event while it goes, and its embedding's end may make others go.
    while (!going_.empty()) {
        // Taken out of the vector before it is destroyed: the page's end can lead back into this
        // function, which may then change going_ or empty it.
        GoingPage going = std::move(going_.front());
        going_.erase(going_.begin());
        going.page.reset();
        if (embedding_) embedding_->pageGone(going.id);
    }
}

void PageServer::appGone() {
    cancelDownloads();
    dropPages();
    if (onAppGone) onAppGone();
}

void PageServer::handle(const PageMessage& message) {
    switch (message.kind) {
    case Kind::CreatePage:
        createPage(message.page, message.flag);
        return;
    case Kind::DestroyPage:
        destroyPage(message.page);
        return;
    case Kind::Plug:
    case Kind::Resize:
    case Kind::SetWindowHints:
    case Kind::SetBlocked:
    case Kind::DragOver:
    case Kind::DragLeft:
    case Kind::DropHere:
        // Calls for a page that has already left the table are dropped here, so the embedding sees
        // only ids still being served.
        if (embedding_ && pages_.count(message.page)) embedding_->windowCall(message.page, message);
        return;
    case Kind::Quit:
        // Everything goes as when the app closes the connection: the pages, then the engine.
        wire_->close();
        return;
    case Kind::DownloadChosen:
        chooseDownload(message.ticket, message.text);
        return;
    case Kind::ClearAll: {
        // The answer can come long after this call: EngineProfiles may check its storage 200
        // times, 50 ms apart, about ten seconds. The server may be gone by then.
        const QPointer<PageServer> self(this);
        engine_.clearAllData([self, ticket = message.ticket](bool cleared) {
            if (!self) return;
            PageMessage answer;
            answer.kind = Kind::AllCleared;
            answer.ticket = ticket;
            answer.flag = cleared;
            self->wire_->send(answer);
        });
        return;
    }
    case Kind::Load:
    case Kind::ShowHtml:
    case Kind::ReplaceErrorPage:
    case Kind::Back:
    case Kind::Forward:
    case Kind::Reload:
    case Kind::Stop:
    case Kind::SetZoom:
    case Kind::SetUserAgent:
    case Kind::AskCookieDomains:
    case Kind::ClearSite: {
        // A call for a page already destroyed crossed its destruction: nothing to do.
        const auto found = pages_.find(message.page);
        if (found != pages_.end()) handlePageCall(found->second, message);
        return;
    }
    default:
        // The app never sends the engine's events.
        wire_->close();
        return;
    }
}

void PageServer::createPage(quint32 id, bool proxied) {
    const bool stillGoing =
        std::any_of(going_.begin(), going_.end(), [id](const GoingPage& going) { return going.id == id; });
    // An id can be used again only after its old page is fully gone. If page 7 still waited in
    // going_, its late pageGone(7) would reach the embedding after holderFor(7) had been called
    // for the new one.
    if (id == 0 || pages_.count(id) || stillGoing) {
        wire_->close();
        return;
    }
    QWidget* holder = embedding_ ? embedding_->holderFor(id) : nullptr;
    // The page enters the table only after this returns, so an event sent while it is being made
    // goes out without page state.
    std::unique_ptr<BrowserPage> page = engine_.createPage(proxied, eventsFor(id), holder);
    if (page) {
        pages_.emplace(id, ServedPage{std::move(page)});
        return;
    }
    // Ends what holderFor() began; pageGoing() is not called, as there was never a page.
    if (embedding_) embedding_->pageGone(id);
    // No page to be had: the app's page learns its load failed.
    PageMessage failed;
    failed.kind = Kind::LoadFinished;
    failed.flag = false;
    sendPageEvent(id, failed);
}

void PageServer::handlePageCall(ServedPage& served, const PageMessage& message) {
    // The page outlives a DestroyPage handled in a nested loop inside one of these calls, since
    // finishGoing() holds it back. Its table entry does not, so served must not be touched after a
    // call on the page.
    BrowserPage& page = *served.page;
    switch (message.kind) {
    case Kind::Load:
        page.load(message.url);
        return;
    case Kind::ShowHtml:
        page.showHtml(message.text);
        return;
    case Kind::ReplaceErrorPage:
        page.replaceErrorPage(message.text);
        return;
    case Kind::Back:
        page.back();
        return;
    case Kind::Forward:
        page.forward();
        return;
    case Kind::Reload:
        page.reload();
        return;
    case Kind::Stop:
        page.stop();
        return;
    case Kind::SetZoom:
        // Counted before the call, so an event sent from within setZoom() already carries the new
        // count.
        ++served.zoomsApplied;
        page.setZoom(message.number);
        return;
    case Kind::SetUserAgent:
        page.setUserAgent(message.text);
        return;
    case Kind::AskCookieDomains: {
        PageMessage answer;
        answer.kind = Kind::CookieDomains;
        answer.page = message.page;
        answer.ticket = message.ticket;
        if (cookieDomains_) answer.list = cookieDomains_(page);
        wire_->send(answer);
        return;
    }
    case Kind::ClearSite: {
        // Exactly the domains the app picked; a cookie of another domain stays.
        const QSet<QString> chosen(message.list.begin(), message.list.end());
        const QPointer<PageServer> self(this);
        // Domains are compared as whole strings: choosing "a.example" leaves cookies of
        // ".a.example" alone. The completion keeps the id, not the page, so it can answer after
        // the page has gone.
        page.clearSiteData([chosen](const QString& domain) { return chosen.contains(domain); },
                           [self, id = message.page, ticket = message.ticket] {
                               if (!self) return;
                               PageMessage answer;
                               answer.kind = Kind::SiteCleared;
                               answer.page = id;
                               answer.ticket = ticket;
                               self->wire_->send(answer);
                           });
        return;
    }
    default:
        return;
    }
}

// Taking the entry out before calling it lets each ticket be answered once; an empty path cancels
// the download.
void PageServer::chooseDownload(quint32 ticket, const QString& path) {
    // An unknown ticket was answered before (or never asked): the download is decided already.
    const auto choose = downloads_.take(ticket);
    if (choose) choose(path);
}

void PageServer::sendPageEvent(quint32 id, PageMessage message) {
    message.page = id;
    const auto found = pages_.find(id);
    if (found != pages_.end()) {
        const BrowserPage& page = *found->second.page;
        // The count says how many SetZoom calls the zoom beside it already reflects.
        message.state = {page.canGoBack(), page.canGoForward(), page.url(), page.zoom(),
                         found->second.zoomsApplied};
    }
    wire_->send(message);
}

// The callbacks hold the id and look the page up at each event, so they stay valid after it leaves
// the table. They also hold the server itself, which therefore destroys its pages before it ends.
BrowserPage::Events PageServer::eventsFor(quint32 id) {
    BrowserPage::Events events;
    auto plain = [this, id](Kind kind) {
        return [this, id, kind] {
            PageMessage message;
            message.kind = kind;
            sendPageEvent(id, message);
        };
    };
    auto withUrl = [this, id](Kind kind) {
        return [this, id, kind](const QUrl& url, bool userInitiated) {
            PageMessage message;
            message.kind = kind;
            message.url = url;
            message.flag = userInitiated;
            sendPageEvent(id, message);
        };
    };
    events.loadStarted = plain(Kind::LoadStarted);
    events.navigationChanged = plain(Kind::NavigationChanged);
    events.loadFinished = [this, id](bool ok) {
        PageMessage message;
        message.kind = Kind::LoadFinished;
        message.flag = ok;
        sendPageEvent(id, message);
    };
    events.tunnelFailed = [this, id](const QUrl& url) {
        PageMessage message;
        message.kind = Kind::TunnelFailed;
        message.url = url;
        sendPageEvent(id, message);
    };
    events.newWindowRequested = withUrl(Kind::NewWindowRequested);
    events.externalSchemeRequested = withUrl(Kind::ExternalSchemeRequested);
    events.downloadRequested = [this, id](const QString& suggestedName,
                                          std::function<void(const QString& path)> choose) {
        // With the connection closed no answer can come, so the download is cancelled at once
        // instead of waiting in downloads_.
        if (!wire_->isOpen()) {
            if (choose) choose(QString());
            return;
        }
        const quint32 ticket = nextTicket_++;
        downloads_.insert(ticket, std::move(choose));
        PageMessage message;
        message.kind = Kind::DownloadRequested;
        message.ticket = ticket;
        message.text = suggestedName;
        sendPageEvent(id, message);
    };
    return events;
}

} // namespace vl
