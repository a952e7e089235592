#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>
#include <optional>

namespace vl {

// The upstream proxy a proxied connection goes through.
struct UpstreamProxy {
    enum class Kind { socks5, http };
    Kind kind = Kind::socks5;
    QString host;
    quint16 port = 0;
    QString user;     // empty: no authentication
    QString password; // only ever sent to host:port above
};

// The client side of opening a tunnel to host:port through an upstream proxy: HTTP CONNECT
// with Basic authentication, or SOCKS5 with user name and password and the name resolved by
// the proxy. Pure byte handling, driven by the connection that owns the socket.
class UpstreamHandshake {
public:
    enum class Step { waiting, done, failed };

    static std::unique_ptr<UpstreamHandshake> make(const UpstreamProxy& proxy, const QString& host,
                                                   quint16 port);
    virtual ~UpstreamHandshake() = default;

    // The first bytes to send once connected to the proxy.
    virtual QByteArray start() = 0;
    // Consumes what it understands of `input` (leaving bytes after the handshake there) and
    // appends what must be sent next to `output`.
    virtual Step feed(QByteArray& input, QByteArray& output) = 0;
    // After a failure: whether the proxy refused the user name or password.
    bool loginRefused() const { return loginRefused_; }

protected:
    bool loginRefused_ = false;
};

// A request head from the browser engine to our forwarding proxy.
struct ProxyRequestHead {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QList<QPair<QByteArray, QByteArray>> headers;

    // Parses up to the blank line; nothing when malformed.
    static std::optional<ProxyRequestHead> parse(const QByteArray& head);
    QByteArray header(const QByteArray& name) const;
    // The user name of a Basic Proxy-Authorization header.
    QString proxyUser() const;
    // CONNECT host:port, or an absolute http:// address; nothing otherwise.
    std::optional<std::pair<QString, quint16>> destination() const;
    // The head to send to the web server for an absolute-form request: origin-form target,
    // no proxy headers, one request per connection.
    QByteArray originRequest() const;
    // The same request for an upstream HTTP proxy: absolute-form target, its credentials and
    // none of ours, one request per connection.
    QByteArray upstreamProxyRequest(const UpstreamProxy& proxy) const;
    // How many body bytes follow the head; nothing when only the sender's close tells
    // (a chunked body).
    std::optional<qint64> bodyLength() const;
};

// A response head (without its blank line) as passed back to the page engine for a plain
// request: it says the connection closes after it, since each client connection carries
// one request only.
QByteArray closingResponseHead(const QByteArray& head);

} // namespace vl
