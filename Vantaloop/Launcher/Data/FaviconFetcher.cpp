#include "Launcher/Data/FaviconFetcher.h"

#include "Base/AppIdentity.h"
#include "Base/SettingsStore.h"
#include "Launcher/Data/CappedImage.h"
#include "Launcher/Data/IconTagScanner.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Launcher/Data/LocalNetworkAddress.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostInfo>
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

using Resolver = std::function<QList<QHostAddress>(const QString& host)>;

QList<QHostAddress> systemResolve(const QString& host) {
    return QHostInfo::fromName(host).addresses();
}

// Where one link's fetches may go. Web addresses only, never from https down to http, and never
// to this machine or the user's own network unless the link itself (or the configured service)
// is there: a page's icon tag or a redirect cannot point the app at the user's router.
class FetchRules {
public:
    FetchRules(const QUrl& link, const QString& serviceBase, bool proxied, Resolver resolve)
        : ownHosts_{link.host().toLower(), QUrl(serviceBase).host().toLower()}, proxied_(proxied),
          resolve_(resolve ? std::move(resolve) : Resolver(systemResolve)) {}

    // The addresses to send the request for `url` to, in order: `url` itself for a written-out
    // address or behind a proxy (which looks names up itself), else `url` with its host replaced
    // by each address the name resolved to, all of them checked. Empty: not to be fetched.
    QList<QUrl> destinations(const QUrl& url) const {
        const QString host = url.host().toLower();
        if (!isWebScheme(url) || host.isEmpty()) return {};
        const bool own = ownHosts_.contains(host);
        if (!own && hostIsOnLocalNetwork(host)) return {};
        if (proxied_ || !QHostAddress(host).isNull()) return {url};
        const QList<QHostAddress> addresses = resolve_(host);
        QList<QUrl> targets;
        for (const QHostAddress& address : addresses) {
            // One local answer among public ones is how a name reaches the user's network.
            if (!own && isLocalNetworkAddress(address)) return {};
            QUrl target = url;
            target.setHost(address.toString());
            targets << target;
        }
        return targets;
    }
    bool allowsRedirect(const QUrl& from, const QUrl& to) const {
        return from.scheme().toLower() != QLatin1String("https") ||
               to.scheme().toLower() == QLatin1String("https");
    }

private:
    QStringList ownHosts_;
    bool proxied_ = false;
    Resolver resolve_;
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

// What one request got back: no value when nothing answered (no connection, or no reply in time).
struct Answer {
    int status = 0;
    QUrl location;                  // where a redirect points, as written
    std::optional<QByteArray> body; // none when over the size cap
};

// One GET of `url` sent to `target` (the same address with its host replaced by a checked
// address, or `url` itself), the name kept for the Host header and the certificate check.
std::optional<Answer> getOnce(QNetworkAccessManager& manager, const QUrl& url, const QUrl& target,
                              qint64 limit, int timeoutMs, const QString& userAgent, quint64 cancelsAtStart) {
    QNetworkRequest request(target);
    request.setHeader(QNetworkRequest::UserAgentHeader, userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    if (target.host() != url.host()) {
        const QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
        request.setRawHeader("Host", url.port() < 0 ? host : host + ':' + QByteArray::number(url.port()));
        request.setPeerVerifyName(url.host());
    }
    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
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
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<Answer> answer;
    if (status.isValid()) {
        answer = Answer{status.toInt(), QUrl(QString::fromUtf8(reply->rawHeader("Location"))), std::nullopt};
        if (!tooLarge && body.size() <= limit && reply->error() == QNetworkReply::NoError)
            answer->body = body;
    }
    reply->deleteLater();
    return answer;
}

// A GET with a time limit and a size cap, following up to five redirects the rules allow;
// the body only for a 2xx answer.
std::optional<QByteArray> get(QNetworkAccessManager& manager, const QUrl& url, qint64 limit, int timeoutMs,
                              const QString& userAgent, const FetchRules& rules, quint64 cancelsAtStart) {
    QElapsedTimer elapsed;
    elapsed.start();
    QUrl current = url;
    for (int redirects = 0; redirects <= 5; ++redirects) {
        std::optional<Answer> answer;
        // The next checked address only when the one before never answered.
        for (const QUrl& target : rules.destinations(current)) {
            const qint64 left = timeoutMs - elapsed.elapsed();
            if (left <= 0 || cancelsSoFar() != cancelsAtStart) return std::nullopt;
            answer = getOnce(manager, current, target, limit, int(left), userAgent, cancelsAtStart);
            if (answer) break;
        }
        if (!answer) return std::nullopt;
        if (answer->status >= 300 && answer->status < 400) {
            // Never from the web to a local file or any other scheme, nor down to plain http.
            const QUrl next = current.resolved(answer->location);
            if (answer->location.isEmpty() || !rules.allowsRedirect(current, next)) return std::nullopt;
            current = next;
            continue;
        }
        if (answer->status < 200 || answer->status >= 300) return std::nullopt;
        return answer->body;
    }
    return std::nullopt;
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
    const FetchRules rules(url, options.serviceBase, proxy.has_value(), options.resolve);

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
