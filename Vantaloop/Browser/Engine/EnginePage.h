#pragma once

#include "Browser/BrowserEngine.h"

#include <QList>
#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

#include <optional>

class QWebEngineNewWindowRequest;
class QWebEngineView;
class QWebEngineProfile;

namespace vl::engine {

// Sends a page's own user agent with each of its requests (the profile's is shared).
class UserAgentInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    QByteArray userAgent;
};

// A page of one route: answers the forwarding proxy's challenge with the route's token and
// only that one.
class RoutePage final : public QWebEnginePage {
    Q_OBJECT
public:
    RoutePage(QWebEngineProfile* profile, QString token, QObject* parent);

    std::function<void(const QUrl& url, bool userInitiated)> externalSchemeRequested;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QString token_;
};

// A page of one route in its own view. The view stays while the page inside it may leave its
// profile and join a new one (clearing all data remakes the profiles): what is asked of it
// meanwhile (an address, our own HTML, the zoom) is done once it has joined.
class EnginePage final : public BrowserPage {
public:
    // Without a profile the page waits for joinProfile.
    EnginePage(QWebEngineProfile* profile, const QString& token, Events events, QWidget* parent);
    ~EnginePage() override;

    QWidget* widget() override;
    void load(const QUrl& url) override;
    void showHtml(const QString& html) override;
    void replaceErrorPage(const QString& html) override;
    void back() override;
    void forward() override;
    void reload() override;
    void stop() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    QUrl url() const override;
    double zoom() const override;
    void setZoom(double factor) override;
    void setUserAgent(const QString& userAgent) override;
    QString engineUserAgent() const override;
    void clearSiteData(std::function<bool(const QString& cookieDomain)> cookieMatches,
                       std::function<void()> done) override;

    const Events& events() const { return events_; }
    static EnginePage* of(QWebEnginePage* page);
    // Every page of this process that is not yet destroyed.
    static QList<EnginePage*> all();
    const QString& token() const { return token_; }
    QWebEngineProfile* profile() const;
    // Whether `window` is one of the windows this page opened itself (its developer tools, its
    // source); the page's dialogs are children of its view instead.
    bool opened(const QWidget* window) const;

    // Lets go of the profile: the engine's page and this page's source and developer tools
    // windows are destroyed, the view stays empty. Its history, zoom and our own HTML are kept.
    void leaveProfile();
    // Makes the engine's page anew on `profile` and loads what the page showed (its history)
    // or was asked to load meanwhile.
    void joinProfile(QWebEngineProfile* profile);

private:
    void attach(QWebEngineProfile* profile);
    // What the page shows once it joins a profile again.
    struct Rejoin {
        QByteArray history;
        std::optional<QUrl> url;
        std::optional<QString> html;
        double zoom = 1.0;
    };
    void openDevTools();
    // "View page source" asks for a window of its own: a page of this route in a window of
    // this process, as the developer tools are.
    void openSource(QWebEngineNewWindowRequest& request);
    void showContextMenu(const QPoint& at);

    Events events_;
    QPointer<QWebEngineView> view_;
    QPointer<RoutePage> page_;
    UserAgentInterceptor* interceptor_ = nullptr; // owned by the page
    QPointer<QWebEngineView> devTools_;
    QPointer<QWebEngineView> source_;
    QString token_;
    QString userAgent_;                // as last set; empty: the engine's own
    std::optional<QString> shownHtml_; // our own page shown instead of a web address
    std::optional<Rejoin> rejoin_;     // while the page has no profile
};

} // namespace vl::engine
