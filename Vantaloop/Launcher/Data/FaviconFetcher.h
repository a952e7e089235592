#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QNetworkProxy>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace vl {

// Fetches a web link's icon: the page's icon tag, else the favicon service when one is set,
// else "/favicon.ico" of the site. Blocking; runs on a worker, never on the main thread.
// Only http and https are fetched (a data: icon is decoded here), redirects stay on those
// schemes and never lead from https to http, answers must be 2xx and are capped in size; the
// result is a PNG of at most 256 px. An icon address on this machine or the local network is
// fetched only from the link's own host (or the favicon service's). Without a proxy each name is
// looked up once per request and the request goes to the address that was checked.
class FaviconFetcher {
public:
    struct Options {
        int pageTimeoutMs = 5000;
        int iconTimeoutMs = 5000;
        int serviceTimeoutMs = 5000;
        qint64 pageLimit = 1 << 20;
        qint64 iconLimit = 512 << 10;
        int maxIconSide = 256;
        QString userAgent;   // "<AppName>/<version> (X11; Linux x86_64)" when empty
        QString serviceBase; // scheme and host of a favicon service; empty: the site's favicon.ico
        // Looks a host name up; empty: the system's resolver.
        std::function<QList<QHostAddress>(const QString& host)> resolve;
    };

    // The proxy a link that uses one goes through, from the launcher's proxy settings, with
    // their user name and the given password; none when those are unusable (then the link is
    // not fetched at all).
    static std::optional<QNetworkProxy> configuredProxy(const QString& password = {});
    // The options with the user agent and the service base of this installation.
    static Options defaultOptions();

    // The icon of `url` as PNG bytes, or none.
    // The icon of `url` as PNG bytes, or none; a proxied link goes through the proxy with its
    // login (the password as this run knows it).
    static std::optional<QByteArray> fetch(const QString& url, bool useProxy,
                                           const QString& proxyPassword = {});
    static std::optional<QByteArray> fetch(const QString& url, std::optional<QNetworkProxy> proxy,
                                           const Options& options);

    // Ends every fetch under way at once (each gives none), from any thread: the app's end or the
    // launcher turned off drops them rather than waiting for a silent server. Later fetches go on.
    static void cancelRunning();

    // The picture in `bytes` as PNG, scaled down to `maxSide`; none when it is no image.
    static std::optional<QByteArray> normalizedPng(const QByteArray& bytes, int maxSide);
    // The bytes of a "data:" address that holds an image; none otherwise.
    static std::optional<QByteArray> decodeDataUrl(const QUrl& url);
};

} // namespace vl
