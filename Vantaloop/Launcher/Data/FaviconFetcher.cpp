#include "Launcher/Data/FaviconFetcher.h"

#include "Base/AppIdentity.h"
#include "Base/SettingsStore.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Data/IconTagScanner.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Data/LocalNetworkAddress.h"

#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <mutex>
#include <set>

namespace vl {

namespace {

bool isWebScheme(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Where one link's fetches may go. Web addresses only, never from https down to http, and never
// to this machine or the user's own network unless the link itself (or the configured service)
// is there: a page's icon tag or a redirect cannot point the app at the user's router.
class FetchRules {
public:
    FetchRules(const QUrl& link, const QString& serviceBase, bool proxied)
        : ownHosts_{link.host().toLower(), QUrl(serviceBase).host().toLower()}, proxied_(proxied) {}

    bool allows(const QUrl& url) const {
        const QString host = url.host().toLower();
        if (!isWebScheme(url) || host.isEmpty()) return false;
        if (ownHosts_.contains(host)) return true;
        // Behind a proxy names are resolved there; literal addresses are still refused.
        return !hostIsOnLocalNetwork(host, !proxied_);
    }
    bool allowsRedirect(const QUrl& from, const QUrl& to) const {
        const bool downgrade = from.scheme().toLower() == QLatin1String("https") &&
                               to.scheme().toLower() != QLatin1String("https");
        return !downgrade && allows(to);
    }

private:
    QStringList ownHosts_;
    bool proxied_ = false;
};

// The transfers under way, so that a cancel from another thread reaches each on its own thread.
struct RunningFetches {
    std::mutex mutex;
    quint64 cancels = 0; // how many cancels were asked for: a fetch started before the last one ends
    std::set<QNetworkReply*> replies;
};

RunningFetches& running() {
    static RunningFetches fetches;
    return fetches;
}

quint64 cancelsSoFar() {
    std::lock_guard lock(running().mutex);
    return running().cancels;
}

// A transfer registered for cancels while it runs; false from start() when a cancel came after
// `cancelsAtStart` (the fetch it belongs to is over).
class CancelableTransfer {
public:
    explicit CancelableTransfer(quint64 cancelsAtStart) : cancelsAtStart_(cancelsAtStart) {}
    ~CancelableTransfer() {
        if (!reply_) return;
        std::lock_guard lock(running().mutex);
        running().replies.erase(reply_);
    }
    bool start(QNetworkReply* reply) {
        std::lock_guard lock(running().mutex);
        if (running().cancels != cancelsAtStart_) return false;
        reply_ = reply;
        running().replies.insert(reply);
        return true;
    }

private:
    quint64 cancelsAtStart_;
    QNetworkReply* reply_ = nullptr;
};

// One GET with a time limit and a size cap; the body only for a 2xx answer.
std::optional<QByteArray> get(QNetworkAccessManager& manager, const QUrl& url, qint64 limit, int timeoutMs,
                              const QString& userAgent, const FetchRules& rules, quint64 cancelsAtStart) {
    if (!rules.allows(url) || cancelsSoFar() != cancelsAtStart) return std::nullopt;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    QUrl current = url;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, &rules, &current](const QUrl& target) {
        // Never from the web to a local file or any other scheme, nor down to plain http.
        const QUrl next = current.resolved(target);
        if (rules.allowsRedirect(current, next)) {
            current = next;
            emit reply->redirectAllowed();
        } else {
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        body += reply->read(limit + 1 - body.size());
        if (body.size() > limit) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    CancelableTransfer transfer(cancelsAtStart);
    if (!transfer.start(reply)) reply->abort();
    if (!reply->isFinished()) loop.exec();
    if (!tooLarge && body.size() <= limit) body += reply->read(limit + 1 - body.size());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && !tooLarge && body.size() <= limit &&
                    status >= 200 && status < 300;
    reply->deleteLater();
    if (!ok) return std::nullopt;
    return body;
}

} // namespace

void FaviconFetcher::cancelRunning() {
    std::lock_guard lock(running().mutex);
    ++running().cancels;
    // Queued to each transfer's thread, where its event loop waits; a reply gone meanwhile drops the call.
    for (QNetworkReply* reply : running().replies)
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

std::optional<QNetworkProxy> FaviconFetcher::configuredProxy(const QString& password) {
    auto& settings = SettingsStore::shared();
    const QString host = settings.stringOr("launcherProxyHost", {}).trimmed();
    bool numeric = false;
    const int port = settings.stringOr("launcherProxyPort", {}).trimmed().toInt(&numeric);
    if (host.isEmpty() || !numeric || port < 1 || port > 65535) return std::nullopt;
    const bool socks = settings.intOr("launcherProxyType", launcherDefault("launcherProxyType").toInt()) == 0;
    QNetworkProxy proxy(socks ? QNetworkProxy::Socks5Proxy : QNetworkProxy::HttpProxy, host, quint16(port));
    const QString user = settings.stringOr("launcherProxyUser", {}).trimmed();
    if (!user.isEmpty()) {
        proxy.setUser(user);
        proxy.setPassword(password);
    }
    return proxy;
}

FaviconFetcher::Options FaviconFetcher::defaultOptions() {
    Options options;
    options.userAgent = AppIdentity::appName() + QLatin1Char('/') + AppIdentity::appVersion() +
                        QStringLiteral(" (X11; Linux x86_64)");
    options.serviceBase = readFaviconServiceBase();
    return options;
}

std::optional<QByteArray> FaviconFetcher::fetch(const QString& url, bool useProxy,
                                                const QString& proxyPassword) {
    std::optional<QNetworkProxy> proxy;
    if (useProxy) {
        proxy = configuredProxy(proxyPassword);
        if (!proxy) return std::nullopt; // never fetched directly behind the user's back
    }
    return fetch(url, proxy, defaultOptions());
}

std::optional<QByteArray> FaviconFetcher::normalizedPng(const QByteArray& bytes, int maxSide) {
    // A corrupt or oversized icon is refused like a background picture.
    QImage image = cappedimage::decodeBytes(bytes, cappedimage::kIconAllocationLimitMB).image;
    if (image.isNull()) return std::nullopt;
    if (image.width() > maxSide || image.height() > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG")) return std::nullopt;
    return png;
}

std::optional<QByteArray> FaviconFetcher::decodeDataUrl(const QUrl& url) {
    if (url.scheme().toLower() != QLatin1String("data")) return std::nullopt;
    const QByteArray text = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0) return std::nullopt;
    const QByteArray header = QByteArray::fromPercentEncoding(text.left(comma)).toLower();
    if (!header.startsWith("image/")) return std::nullopt;
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    if (header.endsWith(";base64")) {
        const auto decoded = QByteArray::fromBase64Encoding(payload);
        if (!decoded) return std::nullopt;
        return *decoded;
    }
    return payload;
}

std::optional<QByteArray> FaviconFetcher::fetch(const QString& text, std::optional<QNetworkProxy> proxy,
                                                const Options& options) {
    const quint64 cancels = cancelsSoFar();
    const QUrl url(text.trimmed());
    if (!url.isValid() || url.host().isEmpty() || !isWebScheme(url)) return std::nullopt;
    QNetworkAccessManager manager;
    manager.setProxy(proxy.value_or(QNetworkProxy(QNetworkProxy::NoProxy)));
    const QString agent = options.userAgent.isEmpty() ? defaultOptions().userAgent : options.userAgent;
    const FetchRules rules(url, options.serviceBase, proxy.has_value());

    if (const auto page =
            get(manager, url, options.pageLimit, options.pageTimeoutMs, agent, rules, cancels)) {
        if (const auto iconUrl = extractIconURL(*page, url)) {
            std::optional<QByteArray> bytes = decodeDataUrl(*iconUrl);
            if (!bytes)
                bytes =
                    get(manager, *iconUrl, options.iconLimit, options.iconTimeoutMs, agent, rules, cancels);
            if (bytes)
                if (auto png = normalizedPng(*bytes, options.maxIconSide)) return png;
        }
    }
    QUrl fallback;
    if (!options.serviceBase.isEmpty()) {
        fallback = QUrl(options.serviceBase + QStringLiteral("/s2/favicons"));
        fallback.setQuery(QStringLiteral("domain=") + url.host() + QStringLiteral("&sz=128"));
    } else {
        fallback = url.resolved(QUrl(QStringLiteral("/favicon.ico")));
        fallback.setQuery(QString());
    }
    if (const auto bytes =
            get(manager, fallback, options.iconLimit, options.serviceTimeoutMs, agent, rules, cancels))
        return normalizedPng(*bytes, options.maxIconSide);
    return std::nullopt;
}

} // namespace vl
