#include "Browser/Engine/EngineProfiles.h"

#include "Browser/Engine/EnginePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace vl::engine {

namespace {

// Written by "clear all data": the stored pages' storage goes before the next start.
const QString clearMarker = QStringLiteral("clear-on-start");

QList<QNetworkCookie>& cookiesOf(QWebEngineProfile* profile) {
    static QHash<QWebEngineProfile*, QList<QNetworkCookie>> cookies;
    return cookies[profile];
}

} // namespace

EngineProfiles::EngineProfiles(const BrowserEngineConfig& config) : config_(config) {
    QDir root(config_.storagePath);
    if (!config_.storagePath.isEmpty() && root.exists(clearMarker)) {
        QDir(root.filePath(QStringLiteral("direct"))).removeRecursively();
        QDir(root.filePath(QStringLiteral("proxied"))).removeRecursively();
        root.remove(clearMarker);
    }
    direct_ = makeProfile(QStringLiteral("direct"));
    proxied_ = makeProfile(QStringLiteral("proxied"));
}

EngineProfiles::~EngineProfiles() = default;

QWebEngineProfile* EngineProfiles::makeProfile(const QString& name) {
    auto* profile =
        config_.storagePath.isEmpty() ? new QWebEngineProfile(this) : new QWebEngineProfile(name, this);
    if (!config_.storagePath.isEmpty()) {
        const QString folder = QDir(config_.storagePath).filePath(name);
        profile->setPersistentStoragePath(folder);
        profile->setCachePath(QDir(folder).filePath(QStringLiteral("cache")));
    }
    auto* store = profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this,
            [profile](const QNetworkCookie& cookie) { cookiesOf(profile).append(cookie); });
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, [profile](const QNetworkCookie& cookie) {
        cookiesOf(profile).removeIf([&](const QNetworkCookie& c) { return c.hasSameIdentifier(cookie); });
    });
    store->loadAllCookies();
    connect(profile, &QWebEngineProfile::downloadRequested, this, &EngineProfiles::handleDownload);
    return profile;
}

std::unique_ptr<BrowserPage> EngineProfiles::createPage(bool proxied, BrowserPage::Events events,
                                                        QWidget* parent) {
    return std::make_unique<EnginePage>(proxied ? proxied_ : direct_,
                                        proxied ? config_.proxiedToken : config_.directToken,
                                        std::move(events), parent);
}

void EngineProfiles::deleteCookies(QWebEngineProfile* profile,
                                   const std::function<bool(const QString&)>& matches) {
    const QList<QNetworkCookie> cookies = cookiesOf(profile);
    for (const QNetworkCookie& cookie : cookies)
        if (matches && matches(cookie.domain())) profile->cookieStore()->deleteCookie(cookie);
}

void EngineProfiles::clearAllData(std::function<void()> done) {
    for (QWebEngineProfile* profile : {direct_, proxied_}) {
        profile->cookieStore()->deleteAllCookies();
        profile->clearHttpCache();
        profile->clearAllVisitedLinks();
    }
    if (!config_.storagePath.isEmpty()) {
        QDir().mkpath(config_.storagePath);
        QFile marker(QDir(config_.storagePath).filePath(clearMarker));
        if (marker.open(QIODevice::WriteOnly)) marker.close();
    }
    if (done) done();
}

void EngineProfiles::handleDownload(QWebEngineDownloadRequest* request) {
    EnginePage* page = EnginePage::of(request->page());
    // The engine drops a request that is not accepted before this returns: ask now.
    if (!page || !page->events().downloadRequested) {
        request->cancel();
        return;
    }
    QString chosen;
    page->events().downloadRequested(request->suggestedFileName(),
                                     [&chosen](const QString& path) { chosen = path; });
    if (chosen.isEmpty()) {
        request->cancel();
        return;
    }
    const QFileInfo file(chosen);
    request->setDownloadDirectory(file.absolutePath());
    request->setDownloadFileName(file.fileName());
    request->accept();
}

} // namespace vl::engine
