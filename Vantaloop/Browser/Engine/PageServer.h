#pragma once

// The engine process's end of the page connection: makes and drives the pages the app asks
// for on any BrowserEngine and sends their events back. Knows nothing of the engine beyond
// Browser/BrowserEngine.h.

#include "Browser/BrowserEngine.h"
#include "Browser/Wire/PageWire.h"

#include <QHash>
#include <QObject>

#include <map>
#include <vector>

class QTimer;
class QWidget;

namespace vl {

// Where the engine process shows each page's view: inside a window of the app. Without one
// (tests) pages are made without a parent and the app's embedding calls do nothing.
class PageEmbedding {
public:
    virtual ~PageEmbedding() = default;
    // The native holder the page's view is made in, not shown until the app gives it a place.
    virtual QWidget* holderFor(quint32 page) = 0;
    // Plug, Resize, SetWindowHints, SetBlocked and a drag's steps for a page that exists.
    virtual void windowCall(quint32 page, const PageMessage& call) = 0;
    // Before the page goes (its view with it), and once it has gone. Going, the page's modal
    // dialogs are closed: the page is destroyed once the calls they were shown from have returned.
    virtual void pageGoing(quint32 page) = 0;
    virtual void pageGone(quint32 page) = 0;
};

class PageServer final : public QObject {
    Q_OBJECT
public:
    // The cookie domains of the profile a page belongs to: the app picks from them which to remove.
    using CookieDomains = std::function<QStringList(BrowserPage& page)>;

    // Serves over `socketDescriptor` (taken over) and tells the app the engine is up.
    PageServer(BrowserEngine& engine, int socketDescriptor, QString engineUserAgent,
               CookieDomains cookieDomains, QObject* parent = nullptr);
    // The same over a connection already open (the engine process read its settings on it);
    // the server takes it over. Its embedding, if given, outlives the server.
    PageServer(BrowserEngine& engine, PageWire* wire, QString engineUserAgent, CookieDomains cookieDomains,
               PageEmbedding* embedding, QObject* parent = nullptr);
    ~PageServer() override;

    // An event of a page the app knows (its view's window, a press, Tab leaving it), sent with
    // the page's state.
    void sendPageEvent(quint32 id, PageMessage message);

    // Runs once when the app has gone (or sent what cannot be read); every page is gone by then.
    std::function<void()> onAppGone;
    int pageCount() const { return int(pages_.size()); }

private:
    struct ServedPage {
        std::unique_ptr<BrowserPage> page;
        quint32 zoomsApplied = 0;
    };
    using Pages = std::map<quint32, ServedPage>;

    void handle(const PageMessage& message);
    void createPage(quint32 id, bool proxied);
    void handlePageCall(ServedPage& served, const PageMessage& message);
    void chooseDownload(quint32 ticket, const QString& path);
    BrowserPage::Events eventsFor(quint32 id);
    void destroyPage(quint32 id);
    // A page already out of the table, destroyed between its embedding's two calls.
    void destroy(Pages::node_type node);
    // Destroys the pages that went, unless an event loop runs inside the one the server was
    // made in: an engine's modal dialog (a script's alert) runs one inside a call of its page,
    // which must return before the page goes. Then once it has.
    void finishGoing();
    void appGone();
    void cancelDownloads();
    void dropPages();

    BrowserEngine& engine_;
    PageWire* wire_;
    CookieDomains cookieDomains_;
    PageEmbedding* embedding_ = nullptr;
    Pages pages_;
    struct GoingPage {
        quint32 id;
        std::unique_ptr<BrowserPage> page;
    };
    std::vector<GoingPage> going_;
    int loopLevel_ = 0; // of the event loop the server was made in
    QTimer* goingLater_;
    // The engine's `choose` of each download the app has not answered yet.
    QHash<quint32, std::function<void(const QString&)>> downloads_;
    quint32 nextTicket_ = 1;
};

} // namespace vl
