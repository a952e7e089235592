#pragma once

// The page engine as the app sees it, the engine running in a process of its own (vl_page_host):
// every call is one message to that process and every answer comes back as an event, so the
// main thread never waits on it. The getters read what the engine last told of the page.

#include "Browser/BrowserEngine.h"
#include "Browser/Wire/PageWire.h"
#include "Platform/EmbeddedClient.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>

#include <memory>

namespace vl {

class PageArea;
class RemoteEngine;

// With the engine's embedding, the page's widget is a PageArea whose slot the page's view (a
// window of the engine's process) goes into; the two processes tell each other of the slot, its
// size, the window around it, the page's window, presses, Tab and modal dialogs. Without an
// embedding (no desktop) the widget is a plain one and nothing of the view shows.
class RemotePage final : public BrowserPage {
public:
    RemotePage(RemoteEngine& engine, quint32 id, Events events, QWidget* parent);
    ~RemotePage() override;

    QWidget* widget() override;
    void load(const QUrl& url) override;
    void showHtml(const QString& html) override;
    void replaceErrorPage(const QString& html) override;
    void back() override;
    void forward() override;
    void reload() override;
    void stop() override;
    bool canGoBack() const override { return state_.canGoBack; }
    bool canGoForward() const override { return state_.canGoForward; }
    QUrl url() const override { return state_.url; }
    double zoom() const override { return state_.zoom; }
    void setZoom(double factor) override;
    void setUserAgent(const QString& userAgent) override;
    QString engineUserAgent() const override;
    void clearSiteData(std::function<bool(const QString& cookieDomain)> cookieMatches,
                       std::function<void()> done) override;

private:
    friend class RemoteEngine;
    void send(PageMessage::Kind kind, PageMessage message = {});
    void sendText(PageMessage::Kind kind, const QString& text);
    void handle(const PageMessage& message);
    void follow(const PageState& state);
    // The engine's process has gone: a load under way ends as failed.
    void lose();
    // Tells the engine the slot the page's view goes into, its size and the window around it.
    void plug();
    void sendWindowPlace();
    // The page's window, a press in it, Tab leaving it.
    void handleWindowEvent(const PageMessage& message);

    PageArea* area() const;

    QPointer<RemoteEngine> engine_;
    quint32 id_;
    Events events_;
    QPointer<QWidget> holder_;
    PageState state_;
    quint32 zoomsSent_ = 0;
    bool loading_ = false;
    bool lost_ = false;
};

class RemoteEngine final : public QObject, public BrowserEngine {
    Q_OBJECT
public:
    // Talks over `socketDescriptor` (taken over), the app's end of the connection.
    explicit RemoteEngine(int socketDescriptor, QObject* parent = nullptr);
    // Talks over `wire` (taken over), on which its owner may have sent the engine's settings.
    explicit RemoteEngine(PageWire* wire, QObject* parent = nullptr);
    ~RemoteEngine() override;

    // True once the engine's process has said it is up.
    bool isUp() const { return up_; }
    std::unique_ptr<BrowserPage> createPage(bool proxied, BrowserPage::Events events,
                                            QWidget* parent) override;
    void clearAllData(std::function<void(bool cleared)> done) override;
    void setEmbedding(std::shared_ptr<EmbeddedClient> embedding) { embedding_ = std::move(embedding); }

    bool isLost() const { return lost_; }
    const QString& engineUserAgent() const { return engineUserAgent_; }
    // Runs once when the engine's process has gone, after everything pending was answered.
    // Not to delete the engine from (deleteLater).
    std::function<void()> onLost;
    // Not to delete the engine from either: once when the engine's process says it is up;
    // when it says its engine cannot start (the connection ends right after, as above); with
    // each line the process has for the app's log, as it sent it.
    std::function<void()> onUp;
    std::function<void(const QString& why)> onFailed;
    std::function<void(const QString& line)> onLogLine;

private:
    friend class RemotePage;
    void handle(const PageMessage& message);
    void send(const PageMessage& message);
    quint32 newTicket() { return nextTicket_++; }
    void lose();

    struct SiteClearing {
        quint32 page = 0;
        std::function<bool(const QString&)> cookieMatches;
        std::function<void()> done;
    };

    PageWire* wire_;
    bool up_ = false;
    bool lost_ = false;
    QString engineUserAgent_;
    quint32 nextPage_ = 1;
    quint32 nextTicket_ = 1;
    QHash<quint32, RemotePage*> pages_;
    QHash<quint32, SiteClearing> siteClearings_;
    QHash<quint32, std::function<void(bool)>> allClearings_;
    // Downloads whose place the app has not chosen yet: only these are answered.
    QSet<quint32> downloads_;
    std::shared_ptr<EmbeddedClient> embedding_;
};

} // namespace vl
