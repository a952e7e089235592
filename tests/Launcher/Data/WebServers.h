#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A small HTTP/1.1 server on 127.0.0.1 that also serves requests sent to it as an HTTP proxy
// (absolute-form targets such as "http://page.test/"): made-up *.test names thus reach it.
class TestWebServer final : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray headers; // extra header lines, each ending in "\r\n"
        bool silent = false;
    };

    TestWebServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { onData(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    void answer(const QByteArray& path, Answer a) { answers_[path] = std::move(a); }
    quint16 port() const { return server_.serverPort(); }
    QString local(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    // Targets as received: "/path" directly, "http://host/path" through a proxy.
    const QStringList& targets() const { return targets_; }

private:
    void onData(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QByteArray target = buffer.left(buffer.indexOf("\r\n")).split(' ').value(1);
        buffers_.remove(socket);
        targets_ << QString::fromUtf8(target);
        QByteArray path = target;
        if (path.startsWith("http://")) path = path.mid(path.indexOf('/', 7));
        const Answer a = answers_.value(path, Answer{404, "missing", {}, false});
        if (a.silent) return;
        QByteArray response = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\n" + a.headers +
                              "Content-Length: " + QByteArray::number(a.body.size()) +
                              "\r\nConnection: close\r\n\r\n" + a.body;
        socket->write(response);
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    QHash<QByteArray, Answer> answers_;
    QHash<QTcpSocket*, QByteArray> buffers_;
    QStringList targets_;
};

// A SOCKS5 proxy (no authentication, CONNECT only) that sends every connection to one local
// port whatever host name was asked for, and records the names.
class TestSocksProxy final : public QObject {
public:
    explicit TestSocksProxy(quint16 targetPort) : targetPort_(targetPort) {
        server_.listen(QHostAddress::LocalHost, 0);
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection())
                serve(client);
        });
    }
    quint16 port() const { return server_.serverPort(); }
    const QStringList& hosts() const { return hosts_; }

private:
    void serve(QTcpSocket* client) {
        auto* state = new QByteArray;
        auto* stage = new int(0);
        connect(client, &QTcpSocket::disconnected, client, [client, state, stage] {
            delete state;
            delete stage;
            client->deleteLater();
        });
        connect(client, &QTcpSocket::readyRead, client, [this, client, state, stage] {
            *state += client->readAll();
            if (*stage == 0 && state->size() >= 2 && state->size() >= 2 + quint8(state->at(1))) {
                state->remove(0, 2 + quint8(state->at(1)));
                client->write(QByteArray("\x05\x00", 2));
                *stage = 1;
            }
            if (*stage == 1 && state->size() >= 5 && state->at(3) == 0x03) {
                const int length = quint8(state->at(4));
                if (state->size() < 5 + length + 2) return;
                hosts_ << QString::fromUtf8(state->mid(5, length));
                state->remove(0, 5 + length + 2);
                auto* upstream = new QTcpSocket(client);
                connect(upstream, &QTcpSocket::connected, client, [client, upstream, state] {
                    client->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
                    if (!state->isEmpty()) upstream->write(*state);
                    state->clear();
                });
                connect(upstream, &QTcpSocket::readyRead, client,
                        [client, upstream] { client->write(upstream->readAll()); });
                connect(upstream, &QTcpSocket::disconnected, client,
                        [client] { client->disconnectFromHost(); });
                upstream->connectToHost(QHostAddress::LocalHost, targetPort_);
                *stage = 2;
                return;
            }
            if (*stage == 2) {
                auto* upstream = client->findChild<QTcpSocket*>();
                if (upstream && upstream->state() == QAbstractSocket::ConnectedState) {
                    upstream->write(*state);
                    state->clear();
                }
            }
        });
    }

    quint16 targetPort_;
    QTcpServer server_;
    QStringList hosts_;
};
