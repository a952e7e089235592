#include "Browser/WebViewModel.h"

#include "Base/AppIdentity.h"
#include "Base/Debug.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Browser/BrowserEngineHost.h"
#include "Browser/BrowserHooks.h"
#include "Browser/BrowserRules.h"
#include "Browser/ForwardingProxy.h"
#include "Browser/ProxySettings.h"
#include "Browser/SiteDataMatch.h"
#include "Components/FileChooser.h"
#include "Components/OkAlert.h"
#include "Services/AppPrompts.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <memory>

namespace vl {

namespace {

std::unique_ptr<BrowserPage> createPage(bool proxied, BrowserPage::Events events, QWidget* parent) {
    if (const auto& hook = browserHooks().createPage) return hook(proxied, std::move(events), parent);
    BrowserEngine* engine = BrowserEngineHost::shared().engine();
    return engine ? engine->createPage(proxied, std::move(events), parent) : nullptr;
}

// Asks where a download goes without a nested event loop: the window (and with it the page
// that asked) may close while the dialog is open. `choose` gets the path, or an empty text
// when the dialog is cancelled or goes away with its window; exactly once.
QPointer<QFileDialog> askSavePath(const QString& name, QWidget* parent,
                                  std::function<void(const QString&)> choose) {
    kit::FileChooserSetup setup;
    setup.mode = kit::FileChooserMode::save;
    setup.folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    setup.suggestedName = name;
    return kit::chooseFiles(
        setup, parent, [choose = std::move(choose)](const QStringList& chosen) { choose(chosen.value(0)); });
}

} // namespace

QString proxyErrorPage() {
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head>"
                          "<body style=\"font-family: sans-serif; margin: 3em; color: "
                          "#444\"><h3>%1</h3><p>%2</p></body></html>")
        .arg(localized("launcher.proxy.error_title").toHtmlEscaped(),
             localized("launcher.proxy.error_message").toHtmlEscaped());
}

WebViewModel::WebViewModel(QObject* parent) : QObject(parent) {}

bool WebViewModel::engineStarted() {
    const auto& hooks = browserHooks();
    if (hooks.engineStarted) return hooks.engineStarted();
    if (hooks.createPage) return true;
    return BrowserEngineHost::shared().isStarted();
}

void WebViewModel::whenEngineStarted(QObject* owner, std::function<void()> ready) {
    const auto& hooks = browserHooks();
    if (hooks.startEngine) {
        QPointer<QObject> alive(owner);
        return hooks.startEngine([alive, ready = std::move(ready)] {
            if (alive && ready) ready();
        });
    }
    if (hooks.createPage) {
        if (ready) ready();
        return;
    }
    BrowserEngineHost::shared().whenStarted(owner, std::move(ready));
}

void WebViewModel::watchEngineLoss(QObject* owner, std::function<void()> lost) {
    if (const auto& hook = browserHooks().watchEngineLoss) return hook(owner, std::move(lost));
    // The engine of this process is never lost without the app.
}

WebViewModel::~WebViewModel() {
    dismantle();
}

QWidget* WebViewModel::makePage(QWidget* host, const Options& options) {
    host_ = host;
    BrowserPage::Events events;
    QPointer<WebViewModel> self(this);
    events.loadStarted = [self] {
        if (self) self->loadStarted();
    };
    events.loadFinished = [self](bool) {
        if (self) self->loadFinished();
    };
    events.tunnelFailed = [self](const QUrl& url) {
        if (self) MainQueue::async(self, [self, url] { self->tunnelFailed(url); });
    };
    events.navigationChanged = [self] {
        if (self) MainQueue::async(self, [self] { self->updateNavigationState(); });
    };
    events.newWindowRequested = [self](const QUrl& url, bool userInitiated) {
        if (self) self->handleNewWindow(url, userInitiated);
    };
    events.externalSchemeRequested = [self](const QUrl& url, bool userInitiated) {
        if (self) self->handleExternalScheme(url, userInitiated);
    };
    events.downloadRequested = [self](const QString& name, std::function<void(const QString&)> choose) {
        if (self)
            self->handleDownload(name, std::move(choose));
        else
            choose({});
    };
    dismantle(); // a page made again (on another route) replaces the old one
    blocked_ = false;
    useProxy_ = options.useProxy;
    page_ = createPage(options.useProxy, std::move(events), host);
    if (!page_) return nullptr;
    lastIsMobileMode_ = options.isMobileMode;
    page_->setUserAgent(BrowserRules::userAgent(options.isMobileMode, page_->engineUserAgent()));
    zoomLevel_ = options.zoom;
    page_->setZoom(zoomLevel_);
    const QUrl url(options.urlString, QUrl::StrictMode);
    firstURL_ = url;
    if (!proxyUsable()) return page_->widget();
    if (url.isValid() && !url.scheme().isEmpty()) load(url);
    return page_->widget();
}

bool WebViewModel::proxyUsable() {
    // A proxied link never goes out directly: unusable settings show why instead. Once they
    // are fixed, the next reload or typed address loads again.
    const bool usable = !useProxy_ || ProxySettings::read(SettingsStore::shared()).endpoint().has_value();
    if (usable == !blocked_) return usable;
    blocked_ = !usable;
    if (blocked_ && page_) page_->showHtml(proxyErrorPage());
    return usable;
}

void WebViewModel::dismantle() {
    loadTimeout_.reset();
    // An open save dialog goes with the page: its download is cancelled.
    for (const QPointer<QFileDialog>& dialog : std::exchange(saveDialogs_, {}))
        if (dialog) dialog->reject();
    if (!page_) return;
    page_->stop();
    page_->load(QUrl(QStringLiteral("about:blank")));
    page_.reset();
}

void WebViewModel::load(const QUrl& url) {
    if (!page_) return;
    // The proxy's password is needed only with a user name; it is read once per run.
    if (useProxy_ && !browserHooks().createPage &&
        !ProxySettings::read(SettingsStore::shared()).user.isEmpty()) {
        QPointer<WebViewModel> self(this);
        BrowserEngineHost::shared().whenPasswordRead([self, url] {
            if (self && self->page_) self->page_->load(url);
        });
        return;
    }
    page_->load(url);
}

void WebViewModel::loadStarted() {
    // Stopped when it has not finished in time.
    QPointer<WebViewModel> self(this);
    loadTimeout_ = Clock::shared().singleShot(BrowserRules::loadTimeout, [self] {
        if (self && self->page_) self->page_->stop();
    });
}

void WebViewModel::loadFinished() {
    loadTimeout_.reset();
    // The engine may reset the zoom when it navigates.
    if (page_ && page_->zoom() != zoomLevel_) page_->setZoom(zoomLevel_);
    updateNavigationState();
}

void WebViewModel::tunnelFailed(const QUrl& url) {
    // Not once the page has gone on to another address.
    if (!page_ || !useProxy_ || browserHooks().createPage || page_->url() != url) return;
    const ForwardingProxy* proxy = BrowserEngineHost::shared().forwardingProxy();
    if (!proxy || !proxy->refusedLoginFor(url)) return;
    // The same page a plain address shows, at the address the user asked for.
    page_->replaceErrorPage(QString::fromUtf8(loginRefusedPage()));
}

void WebViewModel::updateNavigationState() {
    if (!page_) return;
    canGoBack_ = page_->canGoBack();
    canGoForward_ = page_->canGoForward();
    const QUrl url = page_->url();
    if (url.isValid() && !url.isEmpty() && url.scheme() != QLatin1String("about") &&
        url.scheme() != QLatin1String("data"))
        currentURL_ = url;
    if (page_->zoom() != zoomLevel_) page_->setZoom(zoomLevel_);
    emit changed();
}

void WebViewModel::setZoomLevel(double zoom) {
    zoomLevel_ = zoom;
    if (page_) page_->setZoom(zoom);
    emit changed();
}

void WebViewModel::setMobileMode(bool mobile) {
    if (lastIsMobileMode_ == mobile) return;
    lastIsMobileMode_ = mobile;
    if (!page_) return;
    page_->setUserAgent(BrowserRules::userAgent(mobile, page_->engineUserAgent()));
    reload();
}

void WebViewModel::goBack() {
    if (page_) page_->back();
}

void WebViewModel::goForward() {
    if (page_) page_->forward();
}

void WebViewModel::reload() {
    if (!page_) return;
    const bool wasBlocked = blocked_;
    if (!proxyUsable()) return;
    if (!wasBlocked) return page_->reload();
    // The error page was shown instead of the link: load what it stood for.
    const QUrl url = currentURL_.value_or(firstURL_);
    if (url.isValid() && !url.scheme().isEmpty()) load(url);
}

void WebViewModel::loadURL(const QString& text) {
    const auto url = BrowserRules::typedAddress(text);
    if (!url || !page_ || !proxyUsable()) return;
    load(*url);
}

void WebViewModel::clearData() {
    if (!page_ || !currentURL_ || currentURL_->host().isEmpty()) return;
    const QString host = currentURL_->host();
    QPointer<WebViewModel> self(this);
    page_->clearSiteData([host](const QString& domain) { return SiteDataMatch::belongsToSite(domain, host); },
                         [self] { MainQueue::async(self, [self] { self->reload(); }); });
}

void WebViewModel::clearAllData() {
    if (const auto& hook = browserHooks().clearAllData) {
        QPointer<WebViewModel> self(this);
        return hook([self] { MainQueue::async(self, [self] { self->reload(); }); });
    }
    // Asked while the engine still starts: done once it is up. The engine loads every open
    // page again itself.
    whenEngineStarted(this, [] {
        BrowserEngine* engine = BrowserEngineHost::shared().engine();
        if (!engine) return;
        engine->clearAllData([](bool cleared) {
            if (cleared) return;
            Debug::log(QStringLiteral("Browser: not all website data could be removed now; the rest goes "
                                      "at the next start"));
            MainQueue::async([] {
                OkAlert::show(AppIdentity::appName(), localized("launcher.browser.clear_all_data.failed"));
            });
        });
    });
}

void WebViewModel::confirmClearAllData() {
    QPointer<WebViewModel> self(this);
    CancelAlertRequest request;
    request.title = localized("launcher.browser.clear_all_data.title");
    request.message = localized("launcher.browser.clear_all_data.message");
    request.confirmTitle = localized("launcher.browser.clear_all_data.confirm");
    request.cancelTitle = localized("quova.message.cancel");
    request.confirmDestroys = true;
    request.onConfirm = [self] {
        if (self) self->clearAllData();
    };
    AppPrompts::showCancelAlert(request);
}

void WebViewModel::handleNewWindow(const QUrl& url, bool userInitiated) {
    if (BrowserRules::newWindowDecision(url, userInitiated) != BrowserRules::NewWindow::openExternally)
        return;
    if (const auto& hook = browserHooks().openExternally)
        hook(url);
    else
        QDesktopServices::openUrl(url);
}

void WebViewModel::handleExternalScheme(const QUrl& url, bool userInitiated) {
    // Only a click or a typed address may leave the page for another application, and only
    // once the user has seen the address and agreed.
    if (!userInitiated) {
        Debug::log("Browser: a page's switch to another application without a click was refused");
        return;
    }
    auto open = [url] {
        if (const auto& hook = browserHooks().openExternally)
            hook(url);
        else
            QDesktopServices::openUrl(url);
    };
    if (const auto& hook = browserHooks().confirmOpenExternally) {
        if (hook(url)) open();
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Question, QString(),
                                localized("launcher.browser.open_external") + QStringLiteral("\n\n") +
                                    url.toDisplayString(),
                                QMessageBox::Open | QMessageBox::Cancel, host_ ? host_->window() : nullptr);
    box->setTextFormat(Qt::PlainText); // the address is the page's text
    box->setDefaultButton(QMessageBox::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(box, &QMessageBox::finished, box, [box, open] {
        if (box->clickedButton() == box->button(QMessageBox::Open)) open();
    });
    box->open();
}

void WebViewModel::handleDownload(const QString& suggestedName, std::function<void(const QString&)> choose) {
    const QString name = BrowserRules::safeDownloadName(suggestedName);
    QWidget* parent = host_ ? host_->window() : nullptr;
    if (const auto& hook = browserHooks().chooseSavePath) return choose(hook(name, parent));
    saveDialogs_.removeAll(nullptr);
    saveDialogs_.push_back(askSavePath(name, parent, std::move(choose)));
}

} // namespace vl
