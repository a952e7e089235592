/*
 * Streams a made-up HTTP response of a chosen size to one client at a time. The constructor opens
 * the listening socket and starts a thread, which accepts a connection, reads up to the end of the
 * request headers, sends the body block by block and closes. Socket waits go through one polling
 * helper that watches the stop flag, so destruction can end the thread. The counters are atomic
 * because the caller reads them while that thread updates them.
 */
#pragma once

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <thread>

// An HTTP server on 127.0.0.1 that answers every request with a large body made up as it is
// sent, from its own thread, so the body never sits in this process's memory: with its length
// announced, or chunked without one. It stops sending when the client goes away. Counts the
// bytes it managed to send.
class BulkHttpServer {
public:
    enum class Framing { announcedLength, chunked };

    // Port 0 lets the kernel pick a free port, which getsockname reads back for url(). Listening
    // starts before the thread does, so a client may connect as soon as this returns.
    BulkHttpServer(qint64 bodyBytes, Framing framing) : bodyBytes_(bodyBytes), framing_(framing) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 4);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // The thread uses the listener until it is joined, so the socket is closed last.
    ~BulkHttpServer() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    BulkHttpServer(const BulkHttpServer&) = delete;
    BulkHttpServer& operator=(const BulkHttpServer&) = delete;

    QString url(const QString& path) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
    }
    qint64 bytesSent() const { return sent_; }
    int requests() const { return requests_; }

private:
    // Waits for the socket to be readable or writable; false once the server stops.
    bool waitFor(int fd, short events) const {
        pollfd entry{fd, events, 0};
        // The 50 ms timeout is there to look at stopping_ again. A hang-up or socket error also
        // counts as ready, and the recv or send that follows then reports it.
        while (!stopping_)
            if (::poll(&entry, 1, 50) > 0) return true;
        return false;
    }

    void serve() {
        while (waitFor(listener_, POLLIN)) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // Counts accepted connections, before anything is read from them.
            ++requests_;
            answer(client);
            ::close(client);
        }
    }

    bool send(int fd, const char* data, qint64 size) {
        while (size > 0) {
            if (!waitFor(fd, POLLOUT)) return false;
            // May take only part of the data, hence the loop. MSG_NOSIGNAL turns a closed peer
            // into an error return instead of a SIGPIPE that would end the process.
            const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
            if (n <= 0) return false;
            data += n;
            size -= n;
            // Headers and chunk framing count too, so the total can exceed the body size.
            sent_ += n;
        }
        return true;
    }

    void answer(int client) {
        QByteArray request;
        char buffer[4096];
        while (!request.contains("\r\n\r\n") && waitFor(client, POLLIN)) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, n);
        }
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        head += framing_ == Framing::chunked
                    ? QByteArray("Transfer-Encoding: chunked\r\n\r\n")
                    : "Content-Length: " + QByteArray::number(bodyBytes_) + "\r\n\r\n";
        if (!send(client, head.constData(), head.size())) return;
        const QByteArray block(64 * 1024, 'x');
        // For 100000 bytes this sends 65536, then 34464; left then drops below zero and the loop
        // ends.
        for (qint64 left = bodyBytes_; left > 0; left -= block.size()) {
            const qint64 size = std::min<qint64>(left, block.size());
            if (framing_ == Framing::chunked) {
                // Chunk sizes are hexadecimal: 65536 goes out as "10000".
                const QByteArray sizeLine = QByteArray::number(size, 16) + "\r\n";
                if (!send(client, sizeLine.constData(), sizeLine.size())) return;
            }
            if (!send(client, block.constData(), size)) return;
            if (framing_ == Framing::chunked && !send(client, "\r\n", 2)) return;
        }
        // The zero-length chunk marks the end of the body.
        if (framing_ == Framing::chunked) send(client, "0\r\n\r\n", 5);
    }

    qint64 bodyBytes_;
    Framing framing_;
    int listener_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<qint64> sent_{0};
    std::atomic<int> requests_{0};
    std::thread thread_;
};
