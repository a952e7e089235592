#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <optional>

// A minimal HTTP/1.1 server on 127.0.0.1 for fetch tests: each path answers with a fixed
// status and body, or never answers. Counts the requests per path. It also serves requests
// sent to it as an HTTP proxy (absolute-form targets such as "http://page.test/x"), so
// made-up *.test names reach it through a proxy. Given a TLS configuration (certificate and
// key) it serves https instead.
class LocalHttpServer final : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        bool silent = false;  // accept the request and never answer
        QByteArray headers{}; // extra header lines, each ending in "\r\n"
    };

    explicit LocalHttpServer(const std::optional<QSslConfiguration>& tls = std::nullopt)
        : server_(tls ? std::make_unique<QSslServer>() : std::make_unique<QTcpServer>()),
          scheme_(tls ? QStringLiteral("https") : QStringLiteral("http")) {
        if (tls) static_cast<QSslServer&>(*server_).setSslConfiguration(*tls);
        server_->listen(QHostAddress::LocalHost, 0);
        // A TLS connection is pending only once its handshake is done.
        auto accept = [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        };
        connect(server_.get(), &QTcpServer::newConnection, this, accept);
        connect(server_.get(), &QTcpServer::pendingConnectionAvailable, this, accept);
    }

    void answer(const QByteArray& path, Answer answer) { answers_[path] = std::move(answer); }
    QString url(const QString& path) const { return base() + path; }
    QString base() const {
        return QStringLiteral("%1://127.0.0.1:%2").arg(scheme_).arg(server_->serverPort());
    }
    int requests(const QByteArray& path) const { return counts_.value(path); }
    quint16 port() const { return server_->serverPort(); }
    // The header lines of the last request for a path (empty before one came).
    QByteArray lastHeaders(const QByteArray& path) const { return headers_.value(path); }
    // The header lines of every request for a path, oldest first.
    QList<QByteArray> allHeaders(const QByteArray& path) const { return allHeaders_.value(path); }
    // Request targets as received: "/path" directly, "http://host/path" through a proxy.
    const QStringList& targets() const { return targets_; }

private:
    void onData(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QList<QByteArray> requestLine = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QByteArray request = buffers_.take(socket);
        QByteArray path = requestLine.value(1);
        targets_ << QString::fromUtf8(path);
        if (path.startsWith("http://")) path = path.mid(path.indexOf('/', 7));
        ++counts_[path];
        headers_[path] = request.left(request.indexOf("\r\n\r\n"));
        allHeaders_[path] << headers_[path];
        const Answer a = answers_.value(path, Answer{404, "not found", false});
        if (a.silent) return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n" + a.headers;
        response += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(a.body.size()) +
                    "\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> server_;
    QString scheme_;
    QHash<QByteArray, Answer> answers_;
    QHash<QByteArray, int> counts_;
    QHash<QByteArray, QByteArray> headers_;
    QHash<QByteArray, QList<QByteArray>> allHeaders_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QStringList targets_;
};
