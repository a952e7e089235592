#pragma once

// The seam between the browser and the page engine: the app's RemoteEngine is one, and in the
// page host the engine itself is one, which PageServer serves to the app. Only Qt types cross
// it, so the engine's code needs nothing of the app but this header.

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace vl {

// One web page in a browser window.
class BrowserPage {
public:
    struct Events {
        std::function<void()> loadStarted;
        std::function<void(bool ok)> loadFinished;
        // A load failed because the proxy would not open the way to the site (a tunnel, as for
        // an https address); the engine shows its own error page and none of the proxy's answer.
        std::function<void(const QUrl& url)> tunnelFailed;
        // Back and forward availability, the address or the zoom may have changed.
        std::function<void()> navigationChanged;
        // The page asked for a new window; nothing opens unless the browser opens it elsewhere.
        std::function<void(const QUrl& url, bool userInitiated)> newWindowRequested;
        // A navigation to an address of another scheme than the engine's own (mailto:, an
        // application's scheme): never followed by the engine, nor handed to the desktop by it.
        std::function<void(const QUrl& url, bool userInitiated)> externalSchemeRequested;
        // A response that the page cannot show: ask where to save it. `choose` gets the chosen
        // file path, or an empty text to cancel; it may be called later.
        std::function<void(const QString& suggestedName, std::function<void(const QString& path)> choose)>
            downloadRequested;
        // A modal dialog of the page (a script's alert, confirm or prompt, a file chooser) came
        // up or, with false, the last one went: the browser window takes no input meanwhile.
        std::function<void(bool up)> pageModal;
    };

    virtual ~BrowserPage() = default;
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    // Shows our own page (an error page) instead of a web address.
    virtual void showHtml(const QString& html) = 0;
    // Shows our own page in place of the engine's error page for the load that failed last: the
    // page keeps that address and its place in the history, and a reload asks for it again.
    virtual void replaceErrorPage(const QString& html) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;
    virtual void stop() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual QUrl url() const = 0;
    virtual double zoom() const = 0;
    virtual void setZoom(double factor) = 0;
    virtual void setUserAgent(const QString& userAgent) = 0;
    // The engine's own user agent (its desktop form).
    virtual QString engineUserAgent() const = 0;
    // Removes the page's own storage (local and session storage, databases, caches of
    // its origin) and, through the engine, the cookies whose domain `cookieMatches`.
    virtual void clearSiteData(std::function<bool(const QString& cookieDomain)> cookieMatches,
                               std::function<void()> done) = 0;
};

struct BrowserEngineConfig {
    quint16 forwardingPort = 0; // the forwarding proxy on 127.0.0.1 every page goes through
    QString directToken;        // answered to its challenge by pages of the direct route
    QString proxiedToken;       // the same for pages of the proxied route
    QString storagePath;        // where the engine keeps its data, per route below it
};

// The engine: one profile per route, every page behind the forwarding proxy.
class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // Pages and data are only for an engine that is up (the app's BrowserEngineHost hands out
    // none before).
    virtual std::unique_ptr<BrowserPage> createPage(bool proxied, BrowserPage::Events events,
                                                    QWidget* parent) = 0;
    // Removes every route's website data (cookies, caches, visited links, local and session
    // storage, databases, service workers) and loads every open page again. `done` gets
    // whether all of it is gone; what could not be removed now goes when the engine next starts.
    virtual void clearAllData(std::function<void(bool cleared)> done) = 0;
};

} // namespace vl
