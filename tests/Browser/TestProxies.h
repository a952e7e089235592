#pragma once

// Upstream proxies for the browser's proxy tests, on 127.0.0.1: an HTTP proxy (tunnels with
// CONNECT, plain requests in absolute form) and a SOCKS5 proxy, both asking for a user name
// and password. Made-up
// "*.test" names go to 127.0.0.1 (loopback itself would bypass a proxy and pass falsely);
// each proxy records the host names it was asked for.
#include <QHostAddress>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace vl::test {

// A server on 127.0.0.1 that hands each connection's incoming bytes to onData.
class LoopbackServer : public QObject {
public:
    LoopbackServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    quint16 port() const { return server_.serverPort(); }

protected:
    virtual void onData(QTcpSocket* socket) = 0;

    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

class TunnelProxyBase : public LoopbackServer {
public:
    TunnelProxyBase(QString user, QString password)
        : user_(std::move(user)), password_(std::move(password)) {}
    const QStringList& hostsSeen() const { return hosts_; }
    int refusedLogins() const { return refused_; }

protected:
    // Connects the client to host:port and copies bytes both ways; `ready` runs once connected.
    void tunnel(QTcpSocket* client, const QString& host, quint16 port,
                std::function<void(QTcpSocket* upstream)> ready) {
        hosts_ << host;
        const QString target = host.endsWith(QLatin1String(".test")) ? QStringLiteral("127.0.0.1") : host;
        auto* upstream = new QTcpSocket(client);
        QPointer<QTcpSocket> peer(client);
        connect(upstream, &QTcpSocket::connected, client, [ready, upstream] { ready(upstream); });
        connect(upstream, &QTcpSocket::readyRead, client, [upstream, peer] {
            if (peer) peer->write(upstream->readAll());
        });
        connect(upstream, &QTcpSocket::disconnected, client, [peer] {
            if (peer) peer->disconnectFromHost();
        });
        disconnect(client, &QTcpSocket::readyRead, this, nullptr);
        connect(client, &QTcpSocket::readyRead, upstream,
                [client, upstream] { upstream->write(client->readAll()); });
        upstream->connectToHost(target, port);
    }

    QString user_;
    QString password_;
    QStringList hosts_;
    int refused_ = 0;
};

class TestHttpProxy final : public TunnelProxyBase {
public:
    using TunnelProxyBase::TunnelProxyBase;
    // Plain requests it was sent in absolute form ("GET http://host/path").
    int plainRequests() const { return plain_; }

protected:
    void onData(QTcpSocket* socket) override {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        const QByteArray rest = buffer.mid(end + 4);
        buffers_.remove(socket);
        const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
        const QByteArray expected =
            "Proxy-Authorization: Basic " + (user_ + ':' + password_).toUtf8().toBase64();
        if (!user_.isEmpty() && !head.contains(expected)) { // an empty user: no login asked
            ++refused_;
            socket->write(
                "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"t\"\r\n"
                "Content-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        if (line.size() == 3 && line[1].startsWith("http://")) {
            // Sent on to the site in origin form, without the proxy's own headers.
            ++plain_;
            const QUrl url = QUrl::fromEncoded(line[1]);
            QByteArray request = line[0] + ' ' + url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) +
                                 ' ' + line[2] + "\r\n";
            for (const QByteArray& header : head.split('\n').mid(1))
                if (!header.toLower().startsWith("proxy-")) request += header.trimmed() + "\r\n";
            request += "\r\n" + rest;
            tunnel(socket, url.host(), quint16(url.port(80)),
                   [request](QTcpSocket* upstream) { upstream->write(request); });
            return;
        }
        if (line.size() < 2 || line[0] != "CONNECT") {
            socket->write(
                "HTTP/1.1 405 Method Not Allowed\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        const qsizetype colon = line[1].lastIndexOf(':');
        tunnel(socket, QString::fromLatin1(line[1].left(colon)), quint16(line[1].mid(colon + 1).toUInt()),
               [socket](QTcpSocket*) { socket->write("HTTP/1.1 200 Connection established\r\n\r\n"); });
    }

private:
    int plain_ = 0;
};

class TestSocksProxy final : public TunnelProxyBase {
public:
    using TunnelProxyBase::TunnelProxyBase;

protected:
    void onData(QTcpSocket* socket) override {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        int& stage = stages_[socket];
        if (stage == 0) { // greeting: only user/password is accepted
            if (buffer.size() < 2 || buffer.size() < 2 + quint8(buffer[1])) return;
            const QByteArray methods = buffer.mid(2, quint8(buffer[1]));
            buffer.remove(0, 2 + quint8(buffer[1]));
            if (!methods.contains('\x02')) {
                socket->write(QByteArray("\x05\xFF", 2));
                socket->disconnectFromHost();
                return;
            }
            socket->write(QByteArray("\x05\x02", 2));
            stage = 1;
        }
        if (stage == 1) { // user/password
            if (buffer.size() < 2) return;
            const int userLength = quint8(buffer[1]);
            if (buffer.size() < 3 + userLength) return;
            const int passwordLength = quint8(buffer[2 + userLength]);
            if (buffer.size() < 3 + userLength + passwordLength) return;
            const QString user = QString::fromUtf8(buffer.mid(2, userLength));
            const QString password = QString::fromUtf8(buffer.mid(3 + userLength, passwordLength));
            buffer.remove(0, 3 + userLength + passwordLength);
            if (user != user_ || password != password_) {
                ++refused_;
                socket->write(QByteArray("\x01\x01", 2));
                socket->disconnectFromHost();
                return;
            }
            socket->write(QByteArray("\x01\x00", 2));
            stage = 2;
        }
        if (stage == 2) { // connect by name
            if (buffer.size() < 5 || quint8(buffer[3]) != 3) return;
            const int length = quint8(buffer[4]);
            if (buffer.size() < 5 + length + 2) return;
            const QString host = QString::fromLatin1(buffer.mid(5, length));
            const quint16 port = quint16((quint8(buffer[5 + length]) << 8) | quint8(buffer[6 + length]));
            buffers_.remove(socket);
            stages_.remove(socket);
            tunnel(socket, host, port, [socket](QTcpSocket*) {
                socket->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
            });
        }
    }

private:
    QHash<QTcpSocket*, int> stages_;
};

// A web server answering every path with a small HTML page titled after the path (a path
// ending in ".bin" with a file to save instead, "/signin" with a site that signs in, below),
// and recording the Host header of each request.
class PageServer final : public LoopbackServer {
public:
    // What the sign-in site keeps in each of its stores.
    static constexpr const char* signinToken = "signed-in-7d1c0e";

    const QStringList& hosts() const { return hosts_; }
    int requests() const { return hosts_.size(); }
    int requests(const QByteArray& path) const { return int(paths_.count(path)); }
    const QList<QByteArray>& paths() const { return paths_; }

private:
    void onData(QTcpSocket* socket) override {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) return;
        const QByteArray head = buffer.left(end);
        buffers_.remove(socket);
        QByteArray path = head.left(head.indexOf("\r\n")).split(' ').value(1);
        paths_ << path;
        for (const QByteArray& line : head.split('\n'))
            if (line.toLower().startsWith("host:")) hosts_ << QString::fromLatin1(line.mid(5).trimmed());
        const QByteArray name = path.mid(1).isEmpty() ? "index" : path.mid(1);
        if (path == "/webrtc") {
            // Gathers its WebRTC candidates and reports them in the address of one more request.
            const QByteArray page = R"(<!DOCTYPE html><html><body><h1>WebRTC</h1><script>
const found = [];
const report = () => fetch('/candidates?' + encodeURIComponent(JSON.stringify(found)));
try {
  const pc = new RTCPeerConnection({iceServers: [{urls: 'stun:stun.test:3478'}]});
  pc.createDataChannel('probe');
  pc.onicecandidate = (e) => { if (e.candidate) found.push(e.candidate.candidate); else report(); };
  pc.createOffer().then((offer) => pc.setLocalDescription(offer));
  setTimeout(report, 5000);
} catch (e) { found.push('error ' + e); report(); }
</script></body></html>)";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                          QByteArray::number(page.size()) + "\r\nConnection: close\r\n\r\n" + page);
            socket->disconnectFromHost();
            return;
        }
        if (path == "/signin") {
            reply(socket, "text/html", signinPage());
            return;
        }
        if (path.startsWith("/seen?")) {
            // Only the first report of each site asks it to sign in.
            const QString host = hosts_.last();
            reply(socket, "text/plain", signedInHosts_.contains(host) ? "keep" : "store");
            signedInHosts_.insert(host);
            return;
        }
        if (path == "/field") {
            // One field, which has the page's focus; each change of its text is reported.
            reply(socket, "text/html",
                  "<!DOCTYPE html><html><body><input autofocus oninput=\"fetch('/typed?' + "
                  "encodeURIComponent(this.value))\"></body></html>");
            return;
        }
        if (path == "/alert") {
            // A script's alert once the page is in; reported as it comes up and once answered.
            // The page's focused field reports what is typed, as /field does.
            reply(socket, "text/html",
                  "<!DOCTYPE html><html><body><h1>Alert</h1><input autofocus oninput=\"fetch('/typed?' + "
                  "encodeURIComponent(this.value))\"><script>fetch('/alert-up').then(() => "
                  "{ alert('Hello'); fetch('/alert-done'); });</script></body></html>");
            return;
        }
        if (path == "/dark") {
            reply(socket, "text/html",
                  "<!DOCTYPE html><html><body style=\"background:#1e1e1e;color:#ddd\"><h1>Dark</h1>"
                  "<p>A dark page.</p></body></html>");
            return;
        }
        if (path.endsWith(".bin")) {
            const QByteArray file = "saved by the browser " + name + "\n";
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"
                          "Content-Disposition: attachment; filename=\"" +
                          name + "\"\r\nContent-Length: " + QByteArray::number(file.size()) +
                          "\r\nConnection: close\r\n\r\n" + file);
            socket->disconnectFromHost();
            return;
        }
        const QByteArray body = "<!DOCTYPE html><html><head><title>" + name + "</title></head><body><h1>" +
                                name + "</h1><p>Served by the local test server.</p></body></html>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    void reply(QTcpSocket* socket, const QByteArray& type, const QByteArray& body) {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + type +
                      "\r\nCache-Control: no-store\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // A site that keeps its sign-in in local storage, in IndexedDB and in a cookie. It reports
    // what it finds in one more request, "/seen?ls=..&idb=..&cookie=.." (each "yes" or "none"),
    // and stores all three when the answer says so, then asks for "/stored".
    static QByteArray signinPage() {
        return R"(<!DOCTYPE html><html><head><title>signin</title></head><body><h1>Sign-in</h1><script>
const token = ')" +
               QByteArray(signinToken) + R"(';
const found = (value) => (value === token ? 'yes' : 'none');
const ls = found(localStorage.getItem('login'));
const cookie = document.cookie.includes(token) ? 'yes' : 'none';
const open = indexedDB.open('site', 1);
open.onupgradeneeded = () => open.result.createObjectStore('login');
open.onsuccess = () => {
  const db = open.result;
  const get = db.transaction('login').objectStore('login').get('user');
  get.onsuccess = () => fetch('/seen?ls=' + ls + '&idb=' + found(get.result) + '&cookie=' + cookie)
    .then((r) => r.text()).then((answer) => {
      if (answer !== 'store') return;
      localStorage.setItem('login', token);
      document.cookie = 'login=' + token + '; max-age=86400';
      const tx = db.transaction('login', 'readwrite');
      tx.objectStore('login').put(token, 'user');
      tx.oncomplete = () => fetch('/stored');
    });
};
</script></body></html>)";
    }

    QStringList hosts_;
    QList<QByteArray> paths_;
    QSet<QString> signedInHosts_;
};

} // namespace vl::test
