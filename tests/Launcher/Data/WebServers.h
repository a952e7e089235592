/*
 * Relays bytes between clients and a local server, walking each client through three stages: the
 * greeting, the connect request, then plain relay. Incoming bytes are appended to a per-client
 * buffer and taken out only once a whole message is there, so split or joined packets are handled
 * alike. The stages run on socket signals, so the proxy's thread needs a running event loop. A
 * host name is recorded when its request is parsed, before the upstream connection is tried.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

// A SOCKS5 proxy (no authentication, CONNECT only) that sends every connection to one local
// port whatever host name was asked for, and records the names.
class TestSocksProxy final : public QObject {
public:
    explicit TestSocksProxy(quint16 targetPort) : targetPort_(targetPort) {
        // Port 0 lets the system pick a free port, which port() then reports.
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
            // The second byte counts the methods that follow: 05 01 00 needs 2 + 1 = 3 bytes.
            // Bytes left after them may already hold the request, which the next block reads in
            // the same call.
            if (*stage == 0 && state->size() >= 2 && state->size() >= 2 + quint8(state->at(1))) {
                state->remove(0, 2 + quint8(state->at(1)));
                client->write(QByteArray("\x05\x00", 2));
                *stage = 1;
            }
            if (*stage == 1 && state->size() >= 5 && state->at(3) == 0x03) {
                // Through quint8, since a plain char may be signed and a length above 127 would
                // turn negative. A name of 11 bytes needs 5 + 11 + 2 = 18; the last two are the
                // port, dropped unread.
                const int length = quint8(state->at(4));
                if (state->size() < 5 + length + 2) return;
                hosts_ << QString::fromUtf8(state->mid(5, length));
                state->remove(0, 5 + length + 2);
                auto* upstream = new QTcpSocket(client);
                connect(upstream, &QTcpSocket::connected, client, [client, upstream, state] {
                    // The length is given because the reply contains zero bytes, which would end a
                    // plain string early.
                    client->write(QByteArray("\x05\x00\x00\x01\x7f\x00\x00\x01\x00\x00", 10));
                    // Bytes that came while upstream was still connecting waited in the buffer.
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
