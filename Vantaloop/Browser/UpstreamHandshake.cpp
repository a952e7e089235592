/*
 * Speaks the client side of HTTP CONNECT and SOCKS5 to an upstream proxy, and rewrites the HTTP
 * heads that pass through a local one. The handshakes do no input or output of their own: start()
 * gives the first bytes to send, then feed() is called with what has arrived until it says done or
 * failed. ProxyRequestHead::parse splits a client's request head, from which the destination, the
 * login name, the body length and the forwarded head are derived. Forwarded heads ask for the
 * connection to be closed after one exchange.
 */
#include "Browser/UpstreamHandshake.h"

#include <QUrl>

namespace vl {

namespace {

// Gives host:port with the name in its ASCII form, or as plain UTF-8 where that conversion yields
// nothing. A colon in the name marks an IPv6 literal, which needs brackets to keep its colons
// apart from the port's: ::1 and 443 become [::1]:443.
QByteArray authority(const QString& host, quint16 port) {
    const QByteArray name = QUrl::toAce(host).isEmpty() ? host.toUtf8() : QUrl::toAce(host);
    const bool literal6 = name.contains(':');
    return (literal6 ? '[' + name + ']' : name) + ':' + QByteArray::number(port);
}

class HttpConnectHandshake final : public UpstreamHandshake {
public:
    HttpConnectHandshake(UpstreamProxy proxy, QString host, quint16 port)
        : proxy_(std::move(proxy)), host_(std::move(host)), port_(port) {}

    QByteArray start() override {
        const QByteArray target = authority(host_, port_);
        QByteArray request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
        // The login goes out with the first request, without waiting for the proxy to ask for it.
        if (!proxy_.user.isEmpty())
            request += "Proxy-Authorization: Basic " +
                       (proxy_.user + ':' + proxy_.password).toUtf8().toBase64() + "\r\n";
        return request + "\r\n";
    }

    Step feed(QByteArray& input, QByteArray&) override {
        const qsizetype end = input.indexOf("\r\n\r\n");
        // Waits for the blank line that ends the head, but gives up once more than 16384 bytes
        // have come without one.
        if (end < 0) return input.size() > 16384 ? Step::failed : Step::waiting;
        const QByteArray head = input.left(end);
        // Only the head is consumed; bytes after the blank line already belong to the tunnel and
        // stay in `input` for the caller.
        input.remove(0, end + 4);
        const QList<QByteArray> status =
            head.left(head.indexOf("\r\n") < 0 ? head.size() : head.indexOf("\r\n")).split(' ');
        // From "HTTP/1.1 407 ..." the second word is the code. It fails like other codes but is
        // remembered, so that a refused login can be told from an unreachable host.
        loginRefused_ = status.size() >= 2 && status[1] == "407";
        return status.size() >= 2 && status[0].startsWith("HTTP/1.") && status[1] == "200" ? Step::done
                                                                                           : Step::failed;
    }

private:
    UpstreamProxy proxy_;
    QString host_;
    quint16 port_;
};

class Socks5Handshake final : public UpstreamHandshake {
public:
    Socks5Handshake(UpstreamProxy proxy, QString host, quint16 port)
        : proxy_(std::move(proxy)), host_(std::move(host)), port_(port) {}

    QByteArray start() override {
        state_ = State::method;
        // The lengths are given explicitly because the bytes include a zero, at which a plain C
        // string would end. Without a user name only "no login" (0) is offered, otherwise also
        // user name and password (2).
        if (proxy_.user.isEmpty()) return QByteArray("\x05\x01\x00", 3);
        return QByteArray("\x05\x02\x00\x02", 4);
    }

    // Takes whole answers off `input` and leaves a partial one there for the next call. It loops
    // because one read may hold several answers. `output` has to be sent even when the result is
    // waiting, as the proxy's next answer depends on it.
    Step feed(QByteArray& input, QByteArray& output) override {
        for (;;) {
            switch (state_) {
            case State::method: {
                if (input.size() < 2) return Step::waiting;
                const auto version = quint8(input[0]), method = quint8(input[1]);
                input.remove(0, 2);
                if (version != 5) return Step::failed;
                if (method == 0x00) {
                    output += connectRequest();
                    state_ = State::reply;
                } else if (method == 0x02 && !proxy_.user.isEmpty()) {
                    const QByteArray user = proxy_.user.toUtf8(), password = proxy_.password.toUtf8();
                    // Each length is sent as a single byte, so neither text may exceed 255 bytes
                    // of UTF-8. User "bob" with password "pw" makes 8 bytes: 1, 3, bob, 2, pw.
                    if (user.size() > 255 || password.size() > 255) return Step::failed;
                    output += char(1);
                    output += char(user.size());
                    output += user;
                    output += char(password.size());
                    output += password;
                    state_ = State::auth;
                } else {
                    return Step::failed;
                }
                break;
            }
            case State::auth:
                if (input.size() < 2) return Step::waiting;
                if (quint8(input[1]) != 0) {
                    loginRefused_ = true;
                    return Step::failed;
                }
                input.remove(0, 2);
                output += connectRequest();
                state_ = State::reply;
                break;
            case State::reply: {
                // Five bytes are needed because the fifth is the name's length when the address is
                // a domain name.
                if (input.size() < 5) return Step::waiting;
                if (quint8(input[0]) != 5 || quint8(input[1]) != 0) return Step::failed;
                // The reply's size depends on its address type: 4 bytes of header, the address, 2
                // of port. IPv4 gives 10, IPv6 22, and a name of 9 letters 4 + 1 + 9 + 2 = 16. The
                // whole reply must be removed, or its rest would be taken for tunnel data.
                qsizetype length = 0;
                switch (quint8(input[3])) {
                case 1:
                    length = 4 + 4 + 2;
                    break;
                case 4:
                    length = 4 + 16 + 2;
                    break;
                case 3:
                    length = 4 + 1 + quint8(input[4]) + 2;
                    break;
                default:
                    return Step::failed;
                }
                if (input.size() < length) return Step::waiting;
                input.remove(0, length);
                return Step::done;
            }
            }
            if (input.isEmpty()) return Step::waiting;
        }
    }

private:
    enum class State { method, auth, reply };

    // The name goes to the proxy, which resolves it.
    QByteArray connectRequest() const {
        QByteArray name = QUrl::toAce(host_);
        if (name.isEmpty()) name = host_.toUtf8();
        // Version 5, connect, a reserved zero, and address type 3, a domain name with its length
        // in front.
        QByteArray request("\x05\x01\x00\x03", 4);
        request += char(qMin<qsizetype>(name.size(), 255));
        request += name.left(255);
        // The port goes high byte first: 443 is sent as 0x01 0xBB.
        request += char(port_ >> 8);
        request += char(port_ & 0xFF);
        return request;
    }

    UpstreamProxy proxy_;
    QString host_;
    quint16 port_;
    State state_ = State::method;
};

} // namespace

// Kinds other than http get the SOCKS5 handshake.
std::unique_ptr<UpstreamHandshake> UpstreamHandshake::make(const UpstreamProxy& proxy, const QString& host,
                                                           quint16 port) {
    if (proxy.kind == UpstreamProxy::Kind::http)
        return std::make_unique<HttpConnectHandshake>(proxy, host, port);
    return std::make_unique<Socks5Handshake>(proxy, host, port);
}

// Splits at line feeds and trims, which also removes the carriage returns. The request line must
// have exactly three parts, so a doubled space is refused, and so is a header line with no colon
// or no name before it. Empty lines are skipped.
std::optional<ProxyRequestHead> ProxyRequestHead::parse(const QByteArray& head) {
    const QList<QByteArray> lines = head.split('\n');
    if (lines.isEmpty()) return std::nullopt;
    const QList<QByteArray> request = lines[0].trimmed().split(' ');
    if (request.size() != 3 || request[0].isEmpty() || request[1].isEmpty() ||
        !request[2].startsWith("HTTP/1."))
        return std::nullopt;
    ProxyRequestHead parsed{request[0], request[1], request[2], {}};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) return std::nullopt;
        parsed.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return parsed;
}

// The first header of that name wins; a missing one and an empty one both give an empty result.
QByteArray ProxyRequestHead::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// The scheme is matched in any letter case, and its 6 characters "basic " are cut off before
// decoding. "alice:secret" gives alice; text without a colon is taken whole as the name.
QString ProxyRequestHead::proxyUser() const {
    const QByteArray value = header("Proxy-Authorization");
    if (!value.toLower().startsWith("basic ")) return {};
    const QByteArray decoded = QByteArray::fromBase64(value.mid(6).trimmed());
    const qsizetype colon = decoded.indexOf(':');
    return QString::fromUtf8(colon < 0 ? decoded : decoded.left(colon));
}

std::optional<std::pair<QString, quint16>> ProxyRequestHead::destination() const {
    if (method == "CONNECT") {
        // A CONNECT target is a bare host:port, so a made-up scheme is put in front to let QUrl
        // take it apart. A missing port reads as -1 and is refused, as is 0.
        const QUrl url(QStringLiteral("tunnel://") + QString::fromLatin1(target));
        if (!url.isValid() || url.host().isEmpty() || url.port() < 1) return std::nullopt;
        return std::pair{url.host(), quint16(url.port())};
    }
    const QUrl url(QString::fromLatin1(target));
    if (!url.isValid() || url.scheme() != QLatin1String("http") || url.host().isEmpty()) return std::nullopt;
    return std::pair{url.host(), quint16(url.port(80))};
}

namespace {

// Headers that concern a single connection and are replaced when a head is forwarded.
// Transfer-Encoding is not among them, so the body's framing is passed on unchanged.
bool isHopHeader(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return lower == "proxy-authorization" || lower == "proxy-connection" || lower == "connection" ||
           lower == "keep-alive";
}

} // namespace

QByteArray ProxyRequestHead::originRequest() const {
    const QUrl url(QString::fromLatin1(target));
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty()) path = "/";
    if (url.hasQuery()) path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray out = method + ' ' + path + ' ' + version + "\r\n";
    for (const auto& [key, value] : headers)
        if (!isHopHeader(key)) out += key + ": " + value + "\r\n";
    return out + "Connection: close\r\n\r\n";
}

QByteArray ProxyRequestHead::upstreamProxyRequest(const UpstreamProxy& proxy) const {
    const QUrl url(QString::fromLatin1(target));
    const auto where = destination();
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty()) path = "/";
    if (url.hasQuery()) path += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const QByteArray absolute = where ? "http://" + authority(where->first, where->second) + path : target;
    QByteArray out = method + ' ' + absolute + ' ' + version + "\r\n";
    for (const auto& [key, value] : headers)
        if (!isHopHeader(key)) out += key + ": " + value + "\r\n";
    if (!proxy.user.isEmpty())
        out +=
            "Proxy-Authorization: Basic " + (proxy.user + ':' + proxy.password).toUtf8().toBase64() + "\r\n";
    return out + "Proxy-Connection: close\r\nConnection: close\r\n\r\n";
}

// Zero means no body was announced; nullopt means the length cannot be known from the head, either
// because a Transfer-Encoding is given or because Content-Length is negative or no number.
std::optional<qint64> ProxyRequestHead::bodyLength() const {
    if (!header("Transfer-Encoding").isEmpty()) return std::nullopt;
    const QByteArray length = header("Content-Length").trimmed();
    if (length.isEmpty()) return 0;
    bool ok = false;
    const qint64 value = length.toLongLong(&ok);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

// Expects the head without its final line ending, since an empty last line would be written out
// ahead of the added headers. The result likewise stops after the last header, without the closing
// blank line. The status line, at index 0, is exempt from the header filter.
QByteArray closingResponseHead(const QByteArray& head) {
    QList<QByteArray> lines = head.split('\n');
    QByteArray out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (i > 0) {
            const QByteArray name = line.left(line.indexOf(':')).trimmed();
            if (isHopHeader(name)) continue;
        }
        out += line + "\r\n";
    }
    return out + "Connection: close\r\nProxy-Connection: close\r\n";
}

} // namespace vl
