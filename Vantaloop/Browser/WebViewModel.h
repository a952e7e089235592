#pragma once

#include "Base/Clock.h"
#include "Browser/BrowserEngine.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace vl {

// The page of one browser window and what the toolbar and the more menu read of it. Makes
// the page through the engine (or the test's page maker), loads the link's address once,
// keeps the user agent and the zoom applied, stops a first load after 60 s, sends a page's
// new windows elsewhere or nowhere, asks where downloads go, and clears site data.
class WebViewModel final : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString urlString;
        bool isMobileMode = false;
        bool useProxy = false;
        double zoom = 1.0;
    };

    explicit WebViewModel(QObject* parent = nullptr);
    ~WebViewModel() override;

    // Whether pages can be made now: the engine is up.
    static bool engineStarted();
    // Starts the engine unless it is up, in a process of its own (see BrowserEngineHost); `ready`
    // runs once pages can be made (or the engine failed), unless `owner` is gone by then.
    static void whenEngineStarted(QObject* owner, std::function<void()> ready);
    // Runs `lost` each time the engine's process goes once it was up, while `owner` lives: the
    // pages it made are dead from then on, and whenEngineStarted starts a new one. From the
    // event loop, once engineStarted() says false; one listener per owner.
    static void watchEngineLoss(QObject* owner, std::function<void()> lost);

    // Makes the page inside `host` (replacing one made before, as when the link's route
    // changed) and starts the first load; nothing while the engine is not up. A proxied link whose proxy
    // settings are unusable shows an error page and loads nothing until a reload or a typed address finds
    // them fixed.
    QWidget* makePage(QWidget* host, const Options& options);
    // Stops the page and blanks it (the window's content goes away).
    void dismantle();

    BrowserPage* page() const { return page_.get(); }
    bool canGoBack() const { return canGoBack_; }
    bool canGoForward() const { return canGoForward_; }
    std::optional<QUrl> currentURL() const { return currentURL_; }
    double zoomLevel() const { return zoomLevel_; }
    bool isBlockedByProxySettings() const { return blocked_; }
    bool usesProxy() const { return useProxy_; }
    // A modal dialog of the page (a script's alert, a file chooser) is up; false again once the
    // last one went or the page did.
    bool isPageModal() const { return pageModal_; }

    void setZoomLevel(double zoom);
    void setMobileMode(bool mobile);
    void goBack();
    void goForward();
    void reload();

    void loadURL(const QString& text);
    void clearData();
    void clearAllData();
    // Asks first (every link's data goes, and every open page loads again), then clears.
    void confirmClearAllData();

signals:
    void changed();
    void pageModalChanged(bool up);

private:
    void load(const QUrl& url);
    // Whether the page may load now; shows the error page when its proxy cannot be used.
    bool proxyUsable();
    void updateNavigationState();
    void handleNewWindow(const QUrl& url, bool userInitiated);
    void handleExternalScheme(const QUrl& url, bool userInitiated);
    void handleDownload(const QString& suggestedName, std::function<void(const QString&)> choose);
    void loadStarted();
    void loadFinished();
    // A proxied page's tunnel failed: when the proxy refused its login, the page says so.
    void tunnelFailed(const QUrl& url);
    void setPageModal(bool up);

    std::unique_ptr<BrowserPage> page_;
    QPointer<QWidget> host_;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    std::optional<QUrl> currentURL_;
    double zoomLevel_ = 1.0;
    std::optional<bool> lastIsMobileMode_;
    bool blocked_ = false;
    bool useProxy_ = false;
    bool pageModal_ = false;
    QUrl firstURL_;
    TimerHandle loadTimeout_;
    QList<QPointer<QFileDialog>> saveDialogs_;
};

// The page shown instead of a proxied link when the proxy settings cannot be used.
QString proxyErrorPage();

} // namespace vl
