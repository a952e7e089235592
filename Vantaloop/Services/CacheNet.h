#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

class QNetworkAccessManager;

namespace vl {

enum class CacheNetError { invalidURL = 0, networkError = 1 };

// Why a fetch failed: a bad address, an HTTP answer other than 200, or the transfer itself
// (no connection, time-out, body too large), with the transfer's own description.
struct FetchFailure {
    enum class Kind { invalidURL, networkError, transport };
    Kind kind = Kind::transport;
    QString description;
    bool timedOut = false;

    std::optional<CacheNetError> cacheNetError() const;
};

struct FetchResult {
    QByteArray data;
    std::optional<FetchFailure> failure;
    bool ok() const { return !failure.has_value(); }
};

struct CacheData {
    QByteArray data;
    double timestamp = 0; // seconds since 1970 when stored
};

// Small web documents kept in memory per address for a caller-given number of hours.
// Only status 200 succeeds; a failure leaves the cache as it was.
class CacheNet final : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(const FetchResult&)>;

    static constexpr double defaultTimeoutSeconds = 30.0;
    static constexpr qint64 defaultMaxBodyBytes = 8 * 1024 * 1024;

    static CacheNet& shared();
    CacheNet();
    ~CacheNet() override;

    // May be called from any thread; the completion runs once, on the main thread, never
    // before fetch() returns. Only http and https addresses are fetched.
    void fetch(const QString& url, bool ignoreCache, qint64 maxAgeHours, Completion completion);

    std::optional<CacheData> cachedEntry(const QString& key) const;
    // True for a valid http or https address with a host: what fetch() accepts.
    static bool isWebAddress(const QString& url);
    // The url percent-encoded with the characters allowed in a URL host left as they are.
    static QString cacheKey(const QString& url);

    // Both the idle and the whole-transfer limit (tests shorten it).
    void setTimeout(double seconds) { timeoutSeconds_ = seconds; }
    void setMaxBodyBytes(qint64 bytes) { maxBodyBytes_ = bytes; }
    // TLS settings for later requests, e.g. a test that trusts its own server certificate;
    // none: the system's settings and certificate authorities. Peers are verified either way.
    // Set it before the first request to a server: the network layer keeps the settings of a
    // server's first connection for a while. Main thread.
    void setSslConfiguration(std::optional<QSslConfiguration> configuration) {
        sslConfiguration_ = std::move(configuration);
    }

private:
    void start(const QString& url, const QString& key, Completion completion);
    void store(const QString& key, const QByteArray& data);

    mutable std::mutex lock_;
    QHash<QString, CacheData> memoryCache_;
    QNetworkAccessManager* network_ = nullptr; // created on the main thread on first use
    double timeoutSeconds_ = defaultTimeoutSeconds;
    qint64 maxBodyBytes_ = defaultMaxBodyBytes;
    std::optional<QSslConfiguration> sslConfiguration_;
};

} // namespace vl
