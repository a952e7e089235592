#include "Browser/Engine/EngineProfiles.h"

#include "Browser/Engine/EnginePage.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QUuid>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <memory>
#include <optional>

namespace vl::engine {

namespace {

// Written by "clear all data": the stored pages' storage goes before the next start.
const QString clearMarker = QStringLiteral("clear-on-start");

QList<QNetworkCookie>& cookiesOf(QWebEngineProfile* profile) {
    static QHash<QWebEngineProfile*, QList<QNetworkCookie>> cookies;
    return cookies[profile];
}

} // namespace

EngineProfiles::EngineProfiles(const BrowserEngineConfig& config) : config_(config) {}

EngineProfiles::~EngineProfiles() = default;

void EngineProfiles::makeFirstProfile() {
    QDir root(config_.storagePath);
    if (!config_.storagePath.isEmpty() && root.exists(clearMarker)) {
        QDir(root.filePath(QStringLiteral("direct"))).removeRecursively();
        QDir(root.filePath(QStringLiteral("proxied"))).removeRecursively();
        root.remove(clearMarker);
    }
    // Downloads of an earlier run that were never placed.
    if (!config_.storagePath.isEmpty()) QDir(stagingFolder()).removeRecursively();
    direct_ = makeProfile(QStringLiteral("direct"));
}

void EngineProfiles::makeSecondProfile() {
    proxied_ = makeProfile(QStringLiteral("proxied"));
}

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
    if (!isUp()) return nullptr;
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
    if (!isUp()) {
        if (done) done();
        return;
    }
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
    // The engine drops a request that is not accepted before this returns, and the user's
    // answer must not be waited for here (a nested event loop would let the window, its page
    // and the dialog be destroyed under this call). So the download starts at once into a
    // staging file of ours and goes where the user says once both are done; a cancel drops it.
    if (!page || !page->events().downloadRequested) {
        request->cancel();
        return;
    }
    const QString staging = stagingFolder();
    QDir().mkpath(staging);
    request->setDownloadDirectory(staging);
    request->setDownloadFileName(QUuid::createUuid().toString(QUuid::WithoutBraces) +
                                 QStringLiteral(".part"));
    request->accept();

    auto destination = std::make_shared<std::optional<QString>>();
    QPointer<QWebEngineDownloadRequest> download(request);
    auto deliver = [download, destination] {
        if (!download || !*destination || download->state() != QWebEngineDownloadRequest::DownloadCompleted)
            return;
        const QString from = QDir(download->downloadDirectory()).filePath(download->downloadFileName());
        const QString to = **destination;
        destination->reset();
        QFile::remove(to); // the save dialog asked before replacing it
        if (!QFile::rename(from, to)) {
            qWarning("Browser: a download could not be moved to its folder");
            QFile::remove(from);
        }
    };
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, deliver);
    // A copy: the page may be gone before the user answers.
    const auto ask = page->events().downloadRequested;
    ask(request->suggestedFileName(), [download, destination, deliver](const QString& path) {
        if (!download) return;
        if (path.isEmpty()) {
            download->cancel();
            QFile::remove(QDir(download->downloadDirectory()).filePath(download->downloadFileName()));
            return;
        }
        *destination = path;
        deliver();
    });
}

QString EngineProfiles::stagingFolder() const {
    const QString root = config_.storagePath.isEmpty() ? QDir::tempPath() : config_.storagePath;
    return QDir(root).filePath(QStringLiteral("downloads"));
}

} // namespace vl::engine
