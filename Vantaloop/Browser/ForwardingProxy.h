#pragma once

#include "Browser/UpstreamHandshake.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

class QThread;
class QObject;
class QUrl;

namespace vl {

// The two ways a browser page reaches the web.
enum class BrowserRoute { direct = 0, proxied = 1 };

// What a new connection on a route does, decided when it arrives (the settings are read anew
// for every connection). `refuse` keeps a proxied page from ever going out directly.
struct RouteDecision {
    enum class Kind { direct, upstream, refuse };
    Kind kind = Kind::refuse;
    UpstreamProxy upstream;
};

// An HTTP proxy of our own on 127.0.0.1 that the page engine is pointed at once. Each route
// has a random token for this run; a page answers the proxy's authentication challenge with
// its route's token, and every connection goes direct, through the upstream HTTP proxy or
// through SOCKS5 by that token. Connections without a current token are refused with 407.
// Runs on a thread of its own; nothing it does is logged with a secret.
class ForwardingProxy {
public:
    using Resolver = std::function<RouteDecision(BrowserRoute)>;
    // Where a direct connection goes for a host name (tests map made-up names); none: as is.
    using DirectHostMap = std::function<QString(const QString& host)>;

    explicit ForwardingProxy(Resolver resolver, DirectHostMap directHosts = {});
    ~ForwardingProxy();
    ForwardingProxy(const ForwardingProxy&) = delete;
    ForwardingProxy& operator=(const ForwardingProxy&) = delete;

    // Listens on a free loopback port; false when it cannot.
    bool start();
    quint16 port() const { return port_; }
    QString token(BrowserRoute route) const;
    // Whether the proxied route's last tunnel to this address's host and port failed because the
    // upstream proxy refused the user name or password. The engine shows no answer of a proxy
    // to a tunnel (an https page), so the page shows ours itself then. Any thread.
    bool refusedLoginFor(const QUrl& url) const;

    static constexpr const char* realm = "vantaloop";

    struct Shared; // what the connections share

private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThread> thread_;
    QObject* context_ = nullptr; // lives on thread_; owns the server and the connections
    quint16 port_ = 0;
};

// The page that says the upstream proxy refused the user name or password: the body of our
// answer to a plain request, and what a page shows for a refused tunnel.
QByteArray loginRefusedPage();

} // namespace vl
