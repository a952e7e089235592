#include "Browser/Engine/EnginePage.h"

#include "Browser/Engine/EngineProfiles.h"

#include <QAction>
#include <QAuthenticator>
#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMenu>
#include <QScreen>
#include <QStringList>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>

namespace vl::engine {

namespace {

const char* const pageProperty = "vlEnginePage";
const QString userAgentScript = QStringLiteral("vl-user-agent");
// The engine's code for a proxy that answered a tunnel's request with anything but success.
constexpr int tunnelConnectionFailed = -111;

// The engine's own user agent, the same for every profile: known to a page made while no
// profile is there.
QString& engineAgent() {
    static QString agent;
    return agent;
}

QList<EnginePage*>& livePages() {
    static QList<EnginePage*> pages;
    return pages;
}

// The page's storage of its own origin; cookies go through the engine's cookie store.
const char* const clearStorageScript = R"((function () {
  try { localStorage.clear(); } catch (e) {}
  try { sessionStorage.clear(); } catch (e) {}
  try { if (indexedDB.databases) indexedDB.databases().then(function (l) { l.forEach(function (d) { indexedDB.deleteDatabase(d.name); }); }); } catch (e) {}
  try { if (window.caches) caches.keys().then(function (k) { k.forEach(function (n) { caches.delete(n); }); }); } catch (e) {}
  try { if (navigator.serviceWorker) navigator.serviceWorker.getRegistrations().then(function (r) { r.forEach(function (w) { w.unregister(); }); }); } catch (e) {}
})();)";

} // namespace

void UserAgentInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!userAgent.isEmpty()) info.setHttpHeader("User-Agent", userAgent);
}

RoutePage::RoutePage(QWebEngineProfile* profile, QString token, QObject* parent)
    : QWebEnginePage(profile, parent), token_(std::move(token)) {
    connect(this, &QWebEnginePage::proxyAuthenticationRequired, this,
            [this](const QUrl&, QAuthenticator* authenticator, const QString& proxyHost) {
                // Only our own forwarding proxy gets the token; any other challenge goes unanswered.
                if (proxyHost != QLatin1String("127.0.0.1")) return;
                authenticator->setUser(token_);
                authenticator->setPassword(token_);
            });
}

bool RoutePage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    static const QStringList engineSchemes{
        "http",        "https", "about",      "data",   "blob",         "javascript",       "ws",
        "wss",         "file",  "filesystem", "chrome", "chrome-error", "chrome-untrusted", "devtools",
        "view-source", "qrc"};
    if (engineSchemes.contains(url.scheme().toLower()))
        return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
    // The engine would hand it to the desktop at once: the browser decides instead.
    if (externalSchemeRequested)
        externalSchemeRequested(url, type == NavigationTypeLinkClicked || type == NavigationTypeTyped);
    return false;
}

EnginePage::EnginePage(QWebEngineProfile* profile, const QString& token, Events events, QWidget* parent)
    : events_(std::move(events)), token_(token) {
    view_ = new QWebEngineView(parent);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(view_, &QWidget::customContextMenuRequested, view_,
                     [this](const QPoint& at) { showContextMenu(at); });
    livePages().append(this);
    if (profile)
        attach(profile);
    else
        rejoin_ = Rejoin{};
}

void EnginePage::attach(QWebEngineProfile* profile) {
    page_ = new RoutePage(profile, token_, view_);
    engineAgent() = profile->httpUserAgent();
    page_->externalSchemeRequested = [this](const QUrl& url, bool userInitiated) {
        if (events_.externalSchemeRequested) events_.externalSchemeRequested(url, userInitiated);
    };
    page_->setProperty(pageProperty, QVariant::fromValue(static_cast<void*>(this)));
    interceptor_ = new UserAgentInterceptor(page_);
    page_->setUrlRequestInterceptor(interceptor_);
    view_->setPage(page_);

    QObject::connect(page_, &QWebEnginePage::loadStarted, page_, [this] {
        if (events_.loadStarted) events_.loadStarted();
        if (events_.navigationChanged) events_.navigationChanged();
    });
    QObject::connect(page_, &QWebEnginePage::loadFinished, page_, [this](bool ok) {
        if (events_.loadFinished) events_.loadFinished(ok);
        if (events_.navigationChanged) events_.navigationChanged();
    });
    QObject::connect(page_, &QWebEnginePage::loadingChanged, page_,
                     [this](const QWebEngineLoadingInfo& info) {
                         if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
                             info.errorCode() == tunnelConnectionFailed && events_.tunnelFailed)
                             events_.tunnelFailed(info.url());
                     });
    QObject::connect(page_, &QWebEnginePage::urlChanged, page_, [this](const QUrl& url) {
        if (url != QUrl(QStringLiteral("about:blank"))) shownHtml_.reset();
        if (events_.navigationChanged) events_.navigationChanged();
    });
    QObject::connect(page_, &QWebEnginePage::newWindowRequested, page_,
                     [this](QWebEngineNewWindowRequest& request) {
                         if (request.requestedUrl().scheme() == QLatin1String("view-source")) {
                             openSource(request);
                             return;
                         }
                         // Never opened here: the browser decides whether it goes elsewhere.
                         if (events_.newWindowRequested)
                             events_.newWindowRequested(request.requestedUrl(), request.isUserInitiated());
                     });
    // Developer tools run in a window of this process; the engine opens no debugging port.
    QObject::connect(page_->action(QWebEnginePage::InspectElement), &QAction::triggered, page_,
                     [this] { openDevTools(); });
}

EnginePage::~EnginePage() {
    livePages().removeAll(this);
    if (page_) {
        page_->triggerAction(QWebEnginePage::Stop);
        page_->setUrl(QUrl(QStringLiteral("about:blank")));
    }
    delete devTools_;
    delete source_;
    delete view_;
}

namespace {
// The developer tools and a page's source open at 900×600, or smaller on a screen that cannot
// hold that (a small one, or one at twice the scale), centred on the browser window and whole
// inside the work area with the frame the window manager adds. They stand at the browser
// window's level (it may be kept above other windows) and in front of it.
void placeOverOpener(QWidget* window, const QWidget* near) {
    const QWidget* opener = near ? near->window() : nullptr;
    const QScreen* screen = opener ? opener->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // The frame is not known before the window manager draws it: room for a title bar and borders.
    const QMargins frame(8, 36, 8, 8);
    const QRect area = screen->availableGeometry();
    const QSize size = QSize(900, 600).boundedTo(area.size().shrunkBy(frame) * 0.9);
    QRect framed(QPoint(), size.grownBy(frame));
    framed.moveCenter(opener && opener->isVisible() ? opener->frameGeometry().center() : area.center());
    framed.moveLeft(std::clamp(framed.left(), area.left(), area.right() + 1 - framed.width()));
    framed.moveTop(std::clamp(framed.top(), area.top(), area.bottom() + 1 - framed.height()));
    window->resize(size);
    window->move(framed.topLeft() + QPoint(frame.left(), frame.top()));
    // A pinned window takes the hint on its platform window while it shows.
    const bool above =
        opener && ((opener->windowFlags() & Qt::WindowStaysOnTopHint) ||
                   (opener->windowHandle() && (opener->windowHandle()->flags() & Qt::WindowStaysOnTopHint)));
    window->setWindowFlag(Qt::WindowStaysOnTopHint, above);
}

void bringToFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

EnginePage* EnginePage::of(QWebEnginePage* page) {
    return page ? static_cast<EnginePage*>(page->property(pageProperty).value<void*>()) : nullptr;
}

QList<EnginePage*> EnginePage::all() {
    return livePages();
}

bool EnginePage::opened(const QWidget* window) const {
    return window && (window == devTools_.data() || window == source_.data());
}

QWebEngineProfile* EnginePage::profile() const {
    return page_ ? page_->profile() : nullptr;
}

void EnginePage::leaveProfile() {
    if (!page_) return;
    Rejoin rejoin;
    rejoin.zoom = page_->zoomFactor();
    rejoin.html = shownHtml_;
    if (page_->history()->count() > 0) {
        QDataStream out(&rejoin.history, QIODevice::WriteOnly);
        out << *page_->history();
    }
    rejoin_ = std::move(rejoin);
    delete devTools_;
    delete source_;
    RoutePage* leaving = page_;
    page_ = nullptr;
    interceptor_ = nullptr; // goes with the page
    // No load events from its teardown reach the browser: the page is gone for it.
    QObject::disconnect(leaving, nullptr, leaving, nullptr);
    delete leaving;
}

void EnginePage::joinProfile(QWebEngineProfile* profile) {
    if (page_ || !rejoin_) return;
    const Rejoin rejoin = *std::exchange(rejoin_, std::nullopt);
    attach(profile);
    if (!userAgent_.isEmpty()) setUserAgent(userAgent_);
    page_->setZoomFactor(rejoin.zoom);
    if (rejoin.html) {
        showHtml(*rejoin.html);
    } else if (rejoin.url) {
        page_->load(*rejoin.url);
    } else if (!rejoin.history.isEmpty()) {
        // Restoring the history loads its current entry again.
        QDataStream in(rejoin.history);
        in >> *page_->history();
    }
}

void EnginePage::openDevTools() {
    if (!page_) return;
    if (!devTools_) {
        devTools_ = new QWebEngineView;
        devTools_->setAttribute(Qt::WA_DeleteOnClose);
        placeOverOpener(devTools_, view_);
        page_->setDevToolsPage(devTools_->page());
        page_->triggerAction(QWebEnginePage::InspectElement);
    }
    bringToFront(devTools_);
}

void EnginePage::openSource(QWebEngineNewWindowRequest& request) {
    if (!page_) return;
    if (!source_) {
        source_ = new QWebEngineView;
        source_->setAttribute(Qt::WA_DeleteOnClose);
        placeOverOpener(source_, view_);
        source_->setPage(new RoutePage(page_->profile(), token_, source_));
    }
    request.openIn(source_->page());
    source_->setWindowTitle(request.requestedUrl().toString());
    bringToFront(source_);
}

// The engine's own menu offers "Inspect" only once developer tools are attached: it is added
// here, so the tools are one click away on every page.
void EnginePage::showContextMenu(const QPoint& at) {
    if (!page_) return;
    QMenu* menu = view_->createStandardContextMenu();
    QAction* inspect = page_->action(QWebEnginePage::InspectElement);
    if (!menu->actions().contains(inspect)) {
        if (!menu->isEmpty()) menu->addSeparator();
        menu->addAction(inspect);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(view_->mapToGlobal(at));
}

QWidget* EnginePage::widget() {
    return view_;
}

void EnginePage::load(const QUrl& url) {
    shownHtml_.reset();
    if (rejoin_) {
        rejoin_->html.reset();
        rejoin_->url = url;
    }
    if (page_) page_->load(url);
}

void EnginePage::showHtml(const QString& html) {
    if (rejoin_) {
        rejoin_->url.reset();
        rejoin_->html = html;
    }
    if (!page_) return;
    page_->setHtml(html, QUrl(QStringLiteral("about:blank")));
    shownHtml_ = html;
}

void EnginePage::replaceErrorPage(const QString& html) {
    if (!page_) return;
    // The error page's document is written anew, in a world of its own: no entry is added to
    // the history, as loading our page would.
    const QString quoted = QString::fromUtf8(QJsonDocument(QJsonArray{html}).toJson(QJsonDocument::Compact));
    page_->runJavaScript(
        QStringLiteral("(function (h) { document.open(); document.write(h); document.close(); })(%1[0]);")
            .arg(quoted),
        QWebEngineScript::ApplicationWorld);
}

void EnginePage::back() {
    if (page_) page_->triggerAction(QWebEnginePage::Back);
}

void EnginePage::forward() {
    if (page_) page_->triggerAction(QWebEnginePage::Forward);
}

void EnginePage::reload() {
    if (page_) page_->triggerAction(QWebEnginePage::Reload);
}

void EnginePage::stop() {
    if (page_) page_->triggerAction(QWebEnginePage::Stop);
}

bool EnginePage::canGoBack() const {
    return page_ && page_->history()->canGoBack();
}

bool EnginePage::canGoForward() const {
    return page_ && page_->history()->canGoForward();
}

QUrl EnginePage::url() const {
    return page_ ? page_->url() : QUrl();
}

double EnginePage::zoom() const {
    return page_ ? page_->zoomFactor() : 1.0;
}

void EnginePage::setZoom(double factor) {
    if (rejoin_) rejoin_->zoom = factor;
    if (page_) page_->setZoomFactor(factor);
}

QString EnginePage::engineUserAgent() const {
    return page_ ? page_->profile()->httpUserAgent() : engineAgent();
}

void EnginePage::setUserAgent(const QString& userAgent) {
    userAgent_ = userAgent;
    if (!page_) return;
    const bool own = userAgent != page_->profile()->httpUserAgent();
    interceptor_->userAgent = own ? userAgent.toUtf8() : QByteArray();
    // Scripts read the same text as the server.
    auto& scripts = page_->scripts();
    for (const QWebEngineScript& script : scripts.find(userAgentScript))
        scripts.remove(script);
    if (!own) return;
    QWebEngineScript script;
    script.setName(userAgentScript);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    QString quoted = userAgent;
    quoted.replace('\\', QLatin1String("\\\\")).replace('\'', QLatin1String("\\'"));
    script.setSourceCode(
        QStringLiteral(
            "Object.defineProperty(navigator, 'userAgent', { get: function () { return '%1'; } });")
            .arg(quoted));
    scripts.insert(script);
}

void EnginePage::clearSiteData(std::function<bool(const QString& cookieDomain)> cookieMatches,
                               std::function<void()> done) {
    if (!page_) return;
    EngineProfiles::deleteCookies(page_->profile(), cookieMatches);
    page_->runJavaScript(QString::fromUtf8(clearStorageScript), QWebEngineScript::ApplicationWorld,
                         [done = std::move(done)](const QVariant&) {
                             if (done) done();
                         });
}

} // namespace vl::engine
