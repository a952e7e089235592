#pragma once

#include "Browser/BrowserEngine.h"

#include <QPointer>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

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

class EnginePage final : public BrowserPage {
public:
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

private:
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
};

} // namespace vl::engine
