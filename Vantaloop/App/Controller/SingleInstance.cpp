#include "App/Controller/SingleInstance.h"

#include "BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vl {

namespace {
// Only a process of the same user may talk to us.
bool peerIsSameUser(QLocalSocket* socket) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}
// An exclusive lock on a file beside the socket, held while a copy looks for a listener and takes
// the socket: of two copies started at once, the second looks only after the first listens. The
// kernel lets go of it when the process ends, however it ends.
class ClaimLock {
public:
    explicit ClaimLock(const QString& socketPath)
        : fd_(::open(QFile::encodeName(socketPath + QStringLiteral(".lock")).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        // Only our own file: one another user made (in a shared temporary folder) could be held
        // by them forever.
        struct stat status {};
        if (fd_ >= 0 && ::fstat(fd_, &status) == 0 && status.st_uid == ::getuid()) ::flock(fd_, LOCK_EX);
    }
    ~ClaimLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

private:
    int fd_;
};
} // namespace

SingleInstance::SingleInstance(QString socketPath) : socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() {
    release();
}

QString SingleInstance::displayKey(const QString& display) {
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return {};
    QString host = display.left(colon);
    QString number = display.mid(colon + 1);
    if (const qsizetype dot = number.indexOf(QLatin1Char('.')); dot >= 0) number.truncate(dot);
    if (host == QLatin1String("unix")) host.clear();
    QString key = host.isEmpty() ? number : host + QLatin1Char('-') + number;
    // The socket name takes only plain characters.
    for (QChar& c : key)
        if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return key;
}

QString SingleInstance::defaultSocketPath() {
    // Without XDG_RUNTIME_DIR every desktop of the user shares one folder, and even with it a
    // user may run several: the display keeps one copy per desktop.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    QString name = QStringLiteral(VL_BUILD_BUNDLE_ID) + "-" + QString::number(::getuid());
    const QString display = displayKey(qEnvironmentVariable("DISPLAY"));
    if (!display.isEmpty()) name += "-" + display;
    return folder + "/" + name + ".sock";
}

bool SingleInstance::someoneListens(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    const bool connected = socket.waitForConnected(timeoutMs);
    socket.abort();
    return connected;
}

bool SingleInstance::notifyRunning(int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(reopenMessage);
    socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen() {
    if (isListening()) return true;
    const ClaimLock claiming(socketPath_);
    // Listening with access options replaces whatever socket file is there, so first make
    // sure no live copy answers on it; a file left by a crashed copy is taken over.
    if (someoneListens(300)) return false;
    QLocalServer::removeServer(socketPath_);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath_)) return false;
    connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    server_ = std::move(server);
    return true;
}

void SingleInstance::release() {
    if (!server_) return;
    server_->close();
    server_.reset();
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // One fixed message and nothing else; anything longer or different is dropped.
            const QByteArray expected(reopenMessage);
            if (socket->bytesAvailable() < expected.size()) return;
            const QByteArray data = socket->read(expected.size() + 1);
            if (data == expected) emit reopenRequested();
            socket->abort();
        });
    }
}

} // namespace vl
