#pragma once

// The engine process's end of the page connection: makes and drives the pages the app asks
// for on any BrowserEngine and sends their events back. Knows nothing of the engine beyond
// Browser/BrowserEngine.h.

#include "Browser/BrowserEngine.h"
#include "Browser/Wire/PageWire.h"

#include <QHash>
#include <QObject>

#include <map>

namespace vl {

class PageServer final : public QObject {
    Q_OBJECT
public:
    // The cookie domains of the profile a page belongs to: the app picks from them which to remove.
    using CookieDomains = std::function<QStringList(BrowserPage& page)>;

    // Serves over `socketDescriptor` (taken over) and tells the app the engine is up.
    PageServer(BrowserEngine& engine, int socketDescriptor, QString engineUserAgent,
               CookieDomains cookieDomains, QObject* parent = nullptr);
    ~PageServer() override;

    // Runs once when the app has gone (or sent what cannot be read); every page is gone by then.
    std::function<void()> onAppGone;
    int pageCount() const { return int(pages_.size()); }

private:
    struct ServedPage {
        std::unique_ptr<BrowserPage> page;
        quint32 zoomsApplied = 0;
    };

    void handle(const PageMessage& message);
    void createPage(quint32 id, bool proxied);
    void handlePageCall(ServedPage& served, const PageMessage& message);
    void chooseDownload(quint32 ticket, const QString& path);
    BrowserPage::Events eventsFor(quint32 id);
    void sendPageEvent(quint32 id, PageMessage message);
    void appGone();
    void cancelDownloads();
    void dropPages();

    BrowserEngine& engine_;
    PageWire* wire_;
    CookieDomains cookieDomains_;
    std::map<quint32, ServedPage> pages_;
    // The engine's `choose` of each download the app has not answered yet.
    QHash<quint32, std::function<void(const QString&)>> downloads_;
    quint32 nextTicket_ = 1;
};

} // namespace vl
