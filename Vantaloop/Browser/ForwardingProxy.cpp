#include "Browser/ForwardingProxy.h"

#include "Base/Localization.h"

#include <QHostAddress>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace vl {

namespace {

constexpr qsizetype maxHeadSize = 32 * 1024;

// A tunnel's destination as the page's address names it.
QString tunnelKey(const QString& host, int port) {
    return host.toLower() + QLatin1Char(':') + QString::number(port);
}

QString randomToken() {
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex());
}

} // namespace

struct ForwardingProxy::Shared {
    Resolver resolver;
    DirectHostMap directHosts;
    QHash<QString, BrowserRoute> routes; // token -> route, fixed once started

    // The proxied route's tunnels whose last try the upstream proxy refused for its login, by
    // tunnelKey.
    mutable std::mutex mutex;
    mutable QSet<QString> refusedTunnels;
    void noteTunnel(const QString& key, bool loginRefused) const {
        std::lock_guard lock(mutex);
        if (!loginRefused) {
            refusedTunnels.remove(key);
            return;
        }
        if (refusedTunnels.size() >= 256) refusedTunnels.clear(); // a bound; the next try notes it again
        refusedTunnels.insert(key);
    }
};

namespace {

// One connection from the page engine: reads its request head, checks the token, opens the
// way to the destination and then copies bytes both ways until either side closes.
class ProxyConnection final : public QObject {
public:
    ProxyConnection(QTcpSocket* client, std::shared_ptr<const ForwardingProxy::Shared> shared, QObject* owner)
        : QObject(owner), client_(client), shared_(std::move(shared)) {
        client_->setParent(this);
        connect(client_, &QTcpSocket::readyRead, this, &ProxyConnection::clientReadable);
        connect(client_, &QTcpSocket::disconnected, this, &ProxyConnection::finish);
        connect(client_, &QTcpSocket::errorOccurred, this, &ProxyConnection::finish);
    }

private:
    enum class State { head, connecting, handshake, piping, done };

    void clientReadable() {
        if (state_ == State::piping) {
            forwardClientBytes(client_->readAll());
            return;
        }
        buffer_ += client_->readAll();
        if (state_ != State::head) return;
        const qsizetype end = buffer_.indexOf("\r\n\r\n");
        if (end < 0) {
            if (buffer_.size() > maxHeadSize) reply("431 Request Header Fields Too Large");
            return;
        }
        const auto head = ProxyRequestHead::parse(buffer_.left(end));
        buffer_.remove(0, end + 4);
        if (!head) return reply("400 Bad Request");
        const auto route = shared_->routes.constFind(head->proxyUser());
        if (route == shared_->routes.constEnd())
            return reply("407 Proxy Authentication Required",
                         QByteArray("Proxy-Authenticate: Basic realm=\"") + ForwardingProxy::realm +
                             "\"\r\n");
        const auto destination = head->destination();
        if (!destination) return reply("400 Bad Request");
        tunnel_ = head->method == "CONNECT";
        if (tunnel_ && *route == BrowserRoute::proxied)
            tunnelKey_ = tunnelKey(destination->first, destination->second);

        const RouteDecision decision = shared_->resolver ? shared_->resolver(*route) : RouteDecision{};
        if (decision.kind == RouteDecision::Kind::refuse) return reply("502 Bad Gateway");
        // A plain request through an HTTP proxy goes to it as it is, in absolute form; a
        // tunnel, or a plain request through SOCKS5, opens the way to the site first.
        plainViaHttpProxy_ = !tunnel_ && decision.kind == RouteDecision::Kind::upstream &&
                             decision.upstream.kind == UpstreamProxy::Kind::http;
        if (!tunnel_) {
            // This connection carries this one request: its body is passed on, nothing after it.
            requestHead_ =
                plainViaHttpProxy_ ? head->upstreamProxyRequest(decision.upstream) : head->originRequest();
            bodyLeft_ = head->bodyLength();
        }
        upstream_ = new QTcpSocket(this);
        connect(upstream_, &QTcpSocket::connected, this, &ProxyConnection::upstreamConnected);
        connect(upstream_, &QTcpSocket::readyRead, this, &ProxyConnection::upstreamReadable);
        connect(upstream_, &QTcpSocket::disconnected, this, &ProxyConnection::upstreamClosed);
        connect(upstream_, &QTcpSocket::errorOccurred, this, &ProxyConnection::upstreamClosed);
        state_ = State::connecting;
        if (decision.kind == RouteDecision::Kind::upstream) {
            if (!plainViaHttpProxy_)
                handshake_ =
                    UpstreamHandshake::make(decision.upstream, destination->first, destination->second);
            upstream_->connectToHost(decision.upstream.host, decision.upstream.port);
        } else {
            QString host = destination->first;
            if (shared_->directHosts) host = shared_->directHosts(host);
            upstream_->connectToHost(host, destination->second);
        }
    }

    // Bytes from the engine once the way is open: all of them in a tunnel, else the request's
    // body and nothing beyond it (a further request would go to the wrong place).
    void forwardClientBytes(QByteArray bytes) {
        if (!tunnel_ && bodyLeft_) {
            bytes.truncate(qsizetype(std::min<qint64>(*bodyLeft_, bytes.size())));
            *bodyLeft_ -= bytes.size();
        }
        if (!bytes.isEmpty()) upstream_->write(bytes);
    }

    void upstreamConnected() {
        if (handshake_) {
            state_ = State::handshake;
            upstream_->write(handshake_->start());
            return;
        }
        beginPiping();
    }

    void upstreamReadable() {
        if (state_ == State::piping) {
            forwardUpstreamBytes(upstream_->readAll());
            return;
        }
        if (state_ != State::handshake) return;
        upstreamBuffer_ += upstream_->readAll();
        QByteArray out;
        const auto step = handshake_->feed(upstreamBuffer_, out);
        if (!out.isEmpty()) upstream_->write(out);
        if (step == UpstreamHandshake::Step::failed)
            return handshake_->loginRefused() ? refusedLogin() : reply("502 Bad Gateway");
        if (step == UpstreamHandshake::Step::done) beginPiping();
    }

    // Bytes from the site (or the upstream proxy) to the engine. For a plain request the
    // response head says that the connection closes, so the engine sends its next request
    // on a new connection, which is routed on its own.
    void forwardUpstreamBytes(const QByteArray& bytes) {
        if (tunnel_ || responseHeadSent_) {
            client_->write(bytes);
            return;
        }
        responseBuffer_ += bytes;
        for (;;) {
            const qsizetype end = responseBuffer_.indexOf("\r\n\r\n");
            if (end < 0) {
                if (responseBuffer_.size() > maxHeadSize) flushResponse();
                return;
            }
            const QByteArray head = responseBuffer_.left(end);
            responseBuffer_.remove(0, end + 4);
            // The upstream proxy refused its credentials: the engine must not take that for
            // our own challenge (it would answer it with the route's token again and again).
            if (plainViaHttpProxy_ && head.mid(head.indexOf(' ') + 1).startsWith("407"))
                return refusedLogin();
            client_->write(closingResponseHead(head) + "\r\n");
            // An interim (1xx) response is followed by the real one.
            if (!head.startsWith("HTTP/1.1 1") && !head.startsWith("HTTP/1.0 1")) {
                flushResponse();
                return;
            }
        }
    }

    void flushResponse() {
        responseHeadSent_ = true;
        if (!responseBuffer_.isEmpty()) client_->write(std::exchange(responseBuffer_, {}));
    }

    void beginPiping() {
        state_ = State::piping;
        if (!tunnelKey_.isEmpty()) shared_->noteTunnel(tunnelKey_, false);
        if (tunnel_) client_->write("HTTP/1.1 200 Connection established\r\n\r\n");
        if (!upstreamBuffer_.isEmpty()) forwardUpstreamBytes(std::exchange(upstreamBuffer_, {}));
        if (!tunnel_) upstream_->write(std::exchange(requestHead_, {}));
        if (!buffer_.isEmpty()) forwardClientBytes(std::exchange(buffer_, {}));
    }

    void upstreamClosed() {
        if (state_ == State::piping) {
            forwardUpstreamBytes(upstream_->readAll());
            flushResponse();
            client_->disconnectFromHost();
            return;
        }
        if (state_ != State::done) reply("502 Bad Gateway");
    }

    // The upstream proxy refused the user name or password: the page says so, where a bare
    // 502 would read as a broken site. The engine shows nothing of the answer to a tunnel: that
    // the login was refused is noted before the answer goes, for the page to show it itself.
    void refusedLogin() {
        loginRefused_ = true;
        reply("502 Bad Gateway", "Content-Type: text/html; charset=utf-8\r\n", loginRefusedPage());
    }

    void reply(const QByteArray& status, const QByteArray& extraHeaders = {}, const QByteArray& body = {}) {
        if (state_ == State::done) return;
        // Noted before the engine can see the answer; a tunnel that failed otherwise was not
        // refused for its login (any more).
        if (!tunnelKey_.isEmpty()) shared_->noteTunnel(tunnelKey_, loginRefused_);
        state_ = State::done;
        client_->write("HTTP/1.1 " + status + "\r\n" + extraHeaders + "Content-Length: " +
                       QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        client_->disconnectFromHost();
        if (upstream_) upstream_->abort();
    }

    void finish() {
        if (finished_) return;
        finished_ = true;
        state_ = State::done;
        if (upstream_) upstream_->disconnectFromHost();
        deleteLater();
    }

    QTcpSocket* client_;
    QPointer<QTcpSocket> upstream_;
    std::shared_ptr<const ForwardingProxy::Shared> shared_;
    std::unique_ptr<UpstreamHandshake> handshake_;
    QByteArray buffer_;
    QByteArray upstreamBuffer_;
    QByteArray requestHead_;         // a plain request's head, as it goes out
    std::optional<qint64> bodyLeft_; // its body bytes still to pass on; none: until the close
    QByteArray responseBuffer_;      // the site's response head, until it is complete
    bool responseHeadSent_ = false;
    bool plainViaHttpProxy_ = false;
    State state_ = State::head;
    bool tunnel_ = false;
    QString tunnelKey_; // a proxied tunnel's destination
    bool loginRefused_ = false;
    bool finished_ = false;
};

} // namespace

ForwardingProxy::ForwardingProxy(Resolver resolver, DirectHostMap directHosts)
    : shared_(std::make_shared<Shared>()) {
    shared_->resolver = std::move(resolver);
    shared_->directHosts = std::move(directHosts);
    shared_->routes.insert(randomToken(), BrowserRoute::direct);
    shared_->routes.insert(randomToken(), BrowserRoute::proxied);
}

ForwardingProxy::~ForwardingProxy() {
    if (!thread_) return;
    QMetaObject::invokeMethod(
        context_, [context = context_] { qDeleteAll(context->children()); }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete context_;
}

QString ForwardingProxy::token(BrowserRoute route) const {
    return shared_->routes.key(route);
}

bool ForwardingProxy::refusedLoginFor(const QUrl& url) const {
    const int port = url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    std::lock_guard lock(shared_->mutex);
    return shared_->refusedTunnels.contains(tunnelKey(url.host(), port));
}

QByteArray loginRefusedPage() {
    const QByteArray text = localized("vantaloop.browser.proxy.login_refused").toHtmlEscaped().toUtf8();
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + text + "</title></head><body><p>" +
           text + "</p></body></html>";
}

bool ForwardingProxy::start() {
    if (thread_) return port_ != 0;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("browser-proxy"));
    context_ = new QObject;
    context_->moveToThread(thread_.get());
    thread_->start();
    // A fresh thread with nothing else to do: listening there takes a moment only.
    std::shared_ptr<const Shared> shared = shared_;
    QMetaObject::invokeMethod(
        context_,
        [this, shared, context = context_] {
            auto* server = new QTcpServer(context);
            if (!server->listen(QHostAddress::LocalHost, 0)) {
                delete server;
                return;
            }
            QObject::connect(server, &QTcpServer::newConnection, server, [server, shared, context] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    socket->setParent(nullptr);
                    new ProxyConnection(socket, shared, context);
                }
            });
            port_ = server->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return port_ != 0;
}

} // namespace vl
