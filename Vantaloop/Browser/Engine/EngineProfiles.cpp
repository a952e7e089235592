#include "Browser/Engine/EngineProfiles.h"

#include "Browser/Engine/EnginePage.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWebEngineCookieStore>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <algorithm>
#include <memory>
#include <optional>

namespace vl::engine {

namespace {

// Written by "clear all data" until the profiles' folders are gone: should that stop short
// (a folder that cannot be removed, the app ended meanwhile), they go before the next start.
const QString clearMarker = QStringLiteral("clear-on-start");

// How long the engine may take to close a destroyed profile's files (about 0.1 s here).
constexpr int storageCheckMs = 50;
constexpr int storageChecks = 200;

QHash<QWebEngineProfile*, QList<QNetworkCookie>>& cookieLists() {
    static QHash<QWebEngineProfile*, QList<QNetworkCookie>> cookies;
    return cookies;
}

QList<QNetworkCookie>& cookiesOf(QWebEngineProfile* profile) {
    return cookieLists()[profile];
}

// Whether this process has a file open inside `folder`.
bool holdsFilesIn(const QString& folder) {
    const QString canonical = QDir(folder).canonicalPath();
    if (canonical.isEmpty()) return false; // no such folder
    const QString prefix = canonical + QLatin1Char('/');
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& fd : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(descriptors.filePath(fd)).startsWith(prefix)) return true;
    return false;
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
        const QString folder = profileFolder(name);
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

QString EngineProfiles::profileFolder(const QString& name) const {
    return QDir(config_.storagePath).filePath(name);
}

std::unique_ptr<BrowserPage> EngineProfiles::createPage(bool proxied, BrowserPage::Events events,
                                                        QWidget* parent) {
    if (!isUp() && !clearing()) return nullptr;
    // While all data is cleared the page waits for the new profile.
    QWebEngineProfile* profile = !isUp() ? nullptr : proxied ? proxied_ : direct_;
    return std::make_unique<EnginePage>(profile, proxied ? config_.proxiedToken : config_.directToken,
                                        std::move(events), parent);
}

void EngineProfiles::deleteCookies(QWebEngineProfile* profile,
                                   const std::function<bool(const QString&)>& matches) {
    const QList<QNetworkCookie> cookies = cookiesOf(profile);
    for (const QNetworkCookie& cookie : cookies)
        if (matches && matches(cookie.domain())) profile->cookieStore()->deleteCookie(cookie);
}

QStringList EngineProfiles::cookieDomains(QWebEngineProfile* profile) {
    QStringList domains;
    for (const QNetworkCookie& cookie : cookiesOf(profile))
        domains << cookie.domain();
    domains.removeDuplicates();
    return domains;
}

QString EngineProfiles::engineUserAgent() const {
    return direct_ ? direct_->httpUserAgent() : QString();
}

void EngineProfiles::clearAllData(std::function<void(bool cleared)> done) {
    const bool running = clearing();
    clearDone_.push_back(std::move(done));
    if (running) return; // answered when the clearing under way ends
    if (!config_.storagePath.isEmpty()) {
        QDir().mkpath(config_.storagePath);
        QFile marker(QDir(config_.storagePath).filePath(clearMarker));
        if (marker.open(QIODevice::WriteOnly)) marker.close();
    }
    if (!isUp()) return answerClearing(false); // not started: its data goes as it starts next
    // The engine keeps local storage, databases and caches of a profile open, and in memory,
    // while the profile lives: every page lets go of it, and the profiles are destroyed.
    for (EnginePage* page : EnginePage::all())
        if (page->profile() == direct_ || page->profile() == proxied_) page->leaveProfile();
    for (QWebEngineProfile* profile : {std::exchange(direct_, nullptr), std::exchange(proxied_, nullptr)}) {
        delete profile;
        cookieLists().remove(profile); // after: the store may report removals as it goes
    }
    QTimer::singleShot(0, this, [this] { removeStorageOnceClosed(storageChecks); });
}

void EngineProfiles::removeStorageOnceClosed(int checksLeft) {
    const QStringList folders =
        config_.storagePath.isEmpty()
            ? QStringList()
            : QStringList{profileFolder(QStringLiteral("direct")), profileFolder(QStringLiteral("proxied"))};
    const bool open = std::any_of(folders.begin(), folders.end(), holdsFilesIn);
    if (open && checksLeft > 0) {
        QTimer::singleShot(storageCheckMs, this,
                           [this, checksLeft] { removeStorageOnceClosed(checksLeft - 1); });
        return;
    }
    // A folder whose files are still open is left alone: the engine may still write to it.
    bool cleared = !open;
    if (!open)
        for (const QString& folder : folders)
            if (!QDir(folder).removeRecursively()) cleared = false;
    if (open)
        qWarning("Browser: the page engine did not close its storage; site data goes at the next start");
    else if (!cleared)
        qWarning("Browser: site data could not be removed; it goes at the next start");
    if (cleared && !config_.storagePath.isEmpty()) QDir(config_.storagePath).remove(clearMarker);
    rebuildProfiles(cleared);
}

void EngineProfiles::rebuildProfiles(bool cleared) {
    // Nothing more is cleared in the new profiles when something was left: clearing a live
    // profile's cache cancels the pages' loads. What is left goes at the next start.
    if (!direct_) direct_ = makeProfile(QStringLiteral("direct"));
    if (!proxied_) proxied_ = makeProfile(QStringLiteral("proxied"));
    for (EnginePage* page : EnginePage::all())
        if (!page->profile()) page->joinProfile(page->token() == config_.proxiedToken ? proxied_ : direct_);
    answerClearing(cleared);
}

void EngineProfiles::answerClearing(bool cleared) {
    for (const auto& done : std::exchange(clearDone_, {}))
        if (done) done(cleared);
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
