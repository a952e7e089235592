/*
 * Fetches small web documents and keeps successful bodies in memory, keyed by the encoded address.
 * fetch() answers from the cache or rejects a bad address right away; otherwise it hops to the
 * main thread, where start() runs the transfer. Size checks and timers end a transfer early by
 * noting a reason and aborting the reply, so success, failure and abort all meet in the finished
 * handler, which calls the completion. Only the cache is guarded by the mutex.
 */
#include "Services/CacheNet.h"

#include "Base/Clock.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace vl {

namespace {

// Queues the early answers of fetch(), so they reach the main thread just as the answer of a real
// transfer does.
void complete(const CacheNet::Completion& completion, FetchResult result) {
    MainQueue::async([completion, result = std::move(result)] { completion(result); });
}

FetchFailure failure(FetchFailure::Kind kind, QString description = {}, bool timedOut = false) {
    return FetchFailure{kind, std::move(description), timedOut};
}

FetchFailure tooLarge() {
    return failure(FetchFailure::Kind::transport, localized("vantaloop.net.error.too_large"));
}

// How much of a body the network layer holds before this side has taken it.
constexpr qint64 readChunkBytes = 256 * 1024;

// One transfer in flight: its reply, its two time limits and the completion to call once.
struct Transfer {
    // Turns null once the reply is deleted, which the handlers check before they touch it.
    QPointer<QNetworkReply> reply;
    TimerHandle idleTimer;
    TimerHandle totalTimer;
    // Set before the abort, so the finished handler reports this reason and not Qt's text for a
    // cancelled request.
    std::optional<FetchFailure> abortReason;
    QByteArray body; // what arrived so far, never more than the cap
    CacheNet::Completion completion;
};

} // namespace

// A transport failure has no counterpart in CacheNetError and gives nullopt.
std::optional<CacheNetError> FetchFailure::cacheNetError() const {
    switch (kind) {
    case Kind::invalidURL:
        return CacheNetError::invalidURL;
    case Kind::networkError:
        return CacheNetError::networkError;
    case Kind::transport:
        break;
    }
    return std::nullopt;
}

CacheNet& CacheNet::shared() {
    static CacheNet* instance = [] {
        auto* created = new CacheNet();
        // The first call may come from a worker thread, but the network manager is created on the
        // main thread as a child of this object, and Qt wants parent and child on one thread.
        if (auto* app = QCoreApplication::instance(); app && created->thread() != app->thread())
            created->moveToThread(app->thread());
        return created;
    }();
    return *instance;
}

CacheNet::CacheNet() = default;
CacheNet::~CacheNet() = default;

QString CacheNet::cacheKey(const QString& url) {
    const QByteArray encoded = url.toUtf8().toPercentEncoding("!$&'()*+,;=:[]");
    return encoded.isEmpty() ? url : QString::fromLatin1(encoded);
}

bool CacheNet::isWebAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() && (scheme == "http" || scheme == "https");
}

std::optional<CacheData> CacheNet::cachedEntry(const QString& key) const {
    // fetch() may look up on one thread while a finished transfer stores on the main thread.
    std::lock_guard guard(lock_);
    auto found = memoryCache_.find(key);
    if (found == memoryCache_.end()) return std::nullopt;
    return *found;
}

void CacheNet::store(const QString& key, const QByteArray& data) {
    std::lock_guard guard(lock_);
    memoryCache_.insert(key, CacheData{data, Clock::shared().now()});
}

void CacheNet::fetch(const QString& url, bool ignoreCache, qint64 maxAgeHours, Completion completion) {
    const QString key = cacheKey(url);
    if (!ignoreCache) {
        if (const std::optional<CacheData> entry = cachedEntry(key)) {
            const double age = Clock::shared().now() - entry->timestamp;
            const double limit = double(maxAgeHours * 3600);
            // An entry exactly at the limit is stale: with 1 hour, one aged 3599 s is served and
            // one aged 3600 s is fetched again. A stale entry stays until a successful fetch
            // replaces it.
            if (age < limit) {
                complete(completion, FetchResult{entry->data, std::nullopt});
                return;
            }
        }
    }
    if (!isWebAddress(url)) {
        complete(completion, FetchResult{{}, failure(FetchFailure::Kind::invalidURL)});
        return;
    }
    // Keeps the queued start from touching a CacheNet destroyed in the meantime.
    QPointer<CacheNet> self(this);
    MainQueue::async([self, url, key, completion = std::move(completion)]() mutable {
        if (self) self->start(url, key, std::move(completion));
    });
}

void CacheNet::start(const QString& url, const QString& key, Completion completion) {
    if (!network_) network_ = new QNetworkAccessManager(this);
    QNetworkRequest request{QUrl(url, QUrl::StrictMode)};
    // Redirects are followed, except from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    if (sslConfiguration_) request.setSslConfiguration(*sslConfiguration_);

    auto transfer = std::make_shared<Transfer>();
    transfer->completion = std::move(completion);
    transfer->reply = network_->get(request);
    QNetworkReply* reply = transfer->reply;
    // A body past the cap is refused as it comes in, never held whole first.
    reply->setReadBufferSize(readChunkBytes);
    // The timers and data handlers hold the transfer weakly, since the transfer owns the timers
    // and a strong hold would be a cycle. The finished handler alone owns it, so it lives as long
    // as that connection to the reply.
    std::weak_ptr<Transfer> weak = transfer;

    auto abortWith = [weak](FetchFailure reason) {
        auto t = weak.lock();
        // The first reason wins; later limits that trip on the same transfer are ignored.
        if (!t || !t->reply || t->abortReason) return;
        t->abortReason = std::move(reason);
        t->reply->abort();
    };
    auto timedOut = [abortWith] {
        abortWith(failure(FetchFailure::Kind::transport, localized("vantaloop.net.error.timed_out"), true));
    };
    const double timeout = timeoutSeconds_;
    transfer->idleTimer = Clock::shared().singleShot(timeout, timedOut);
    // Not renewed by progress, so even a steady download ends after the timeout, 30 s by default.
    transfer->totalTimer = Clock::shared().singleShot(timeout, timedOut);

    const qint64 maxBytes = maxBodyBytes_;
    connect(reply, &QNetworkReply::downloadProgress, reply,
            [weak, timedOut, timeout, maxBytes, abortWith](qint64 received, qint64 total) {
                auto t = weak.lock();
                if (!t) return;
                // The total is -1 while the length is unknown; then only the received count can
                // trip the cap.
                if (received > maxBytes || total > maxBytes) {
                    abortWith(tooLarge());
                    return;
                }
                t->idleTimer =
                    Clock::shared().singleShot(timeout, timedOut); // activity restarts the idle limit
            });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [weak, maxBytes, abortWith] {
        auto t = weak.lock();
        if (!t || !t->reply) return;
        const QVariant announced = t->reply->header(QNetworkRequest::ContentLengthHeader);
        // An announced length over the cap ends the transfer before its body is collected.
        if (announced.isValid() && announced.toLongLong() > maxBytes) abortWith(tooLarge());
    });
    connect(reply, &QNetworkReply::readyRead, reply, [weak, maxBytes, abortWith] {
        auto t = weak.lock();
        if (!t || !t->reply || t->abortReason) return;
        // Reads at most one byte past the cap: with 8 MiB allowed and 8 MiB held, one more byte is
        // enough to prove the body too large.
        t->body += t->reply->read(maxBytes + 1 - t->body.size());
        if (t->body.size() > maxBytes) {
            t->body = QByteArray();
            abortWith(tooLarge());
        }
    });
    connect(reply, &QNetworkReply::finished, reply, [this, transfer, key, maxBytes] {
        QNetworkReply* r = transfer->reply;
        transfer->idleTimer.reset();
        transfer->totalTimer.reset();
        FetchResult result;
        const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Checked first because an aborted reply carries an error of its own. Next, an error
        // without an HTTP status, or after a 200 whose body broke off, is a transport failure; a
        // 404 has a status and falls through to networkError.
        if (transfer->abortReason) {
            result.failure = transfer->abortReason;
        } else if (r->error() != QNetworkReply::NoError && (!status.isValid() || status.toInt() == 200)) {
            result.failure = failure(FetchFailure::Kind::transport, r->errorString());
        } else if (!status.isValid() || status.toInt() != 200) {
            result.failure = failure(FetchFailure::Kind::networkError);
        } else {
            transfer->body += r->read(maxBytes + 1 - transfer->body.size()); // what came with the end
            if (transfer->body.size() > maxBytes) {
                result.failure = tooLarge();
            } else {
                result.data = std::move(transfer->body);
                // Stored before the completion runs, so a fetch() made from there can already hit
                // the cache.
                store(key, result.data);
            }
        }
        transfer->body = QByteArray();
        // The reply is still emitting this signal, so it must not be deleted on the spot.
        r->deleteLater();
        transfer->completion(result);
    });
}

} // namespace vl
