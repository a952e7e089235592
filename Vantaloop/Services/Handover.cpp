/*
 * Replaces the running app with a new copy in steps over a local socket. HandoverServer, in the
 * old app, listens, launches the copy with the socket path, and on "ready" runs the release hook
 * and answers "go"; HandoverClient, in the copy, waits for that and later reports "up". A
 * time-out, a dead copy or a lost connection leads to fail(), and endCopy() then tries to end the
 * copy before the failure is reported. All paths end in finish(), which emits finished() once.
 */
#include "Services/Handover.h"

#include "Platform/WatchedProcess.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUuid>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace vl {

namespace {

const QByteArray handoverReady("ready\n");
const QByteArray handoverGo("go\n");
const QByteArray handoverUp("up\n");

bool handoverPeerIsSameUser(QLocalSocket* socket) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    // The kernel supplies the uid of the process at the other end; a failed query counts as
    // another user.
    if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// A process counts as gone once it has exited, also while it waits to be reaped.
bool handoverProcessAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray text = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or ")", so the last one
    // counts. In "42 (a) b) S 1" the state letter S is two characters after it.
    const qsizetype close = text.lastIndexOf(')');
    return close >= 0 && close + 2 < text.size() && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}

} // namespace

HandoverServer::Process HandoverServer::systemProcess() {
    Process process;
    process.start = [](const QString& program, const QStringList& arguments) -> std::optional<qint64> {
        // Started as every program of ours is: no new session, which a busy machine can leave
        // unscheduled for seconds, and reaped once it ends.
        const pid_t pid = startReapedChild(program, arguments);
        if (pid <= 0) return std::nullopt;
        return qint64(pid);
    };
    process.isAlive = handoverProcessAlive;
    process.terminate = [](qint64 pid) { ::kill(pid_t(pid), SIGTERM); };
    process.kill = [](qint64 pid) { ::kill(pid_t(pid), SIGKILL); };
    return process;
}

HandoverServer::HandoverServer(QString executable, std::function<void()> release, Process process,
                               double timeoutSeconds)
    : executable_(std::move(executable)), release_(std::move(release)), process_(std::move(process)),
      timeoutSeconds_(timeoutSeconds) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    // The random id gives each hand-over its own path, so a socket file left by another one is not
    // in the way.
    socketPath_ = folder + QStringLiteral("/handover-") + QUuid::createUuid().toString(QUuid::Id128);
}

HandoverServer::~HandoverServer() {
    if (server_) server_->close();
}

void HandoverServer::start() {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // This failure and the one below are queued, so finished() is not emitted while the caller is
    // still inside start().
    if (!server_->listen(socketPath_)) {
        // Without the socket the new copy cannot be told when to go: it is not started.
        QMetaObject::invokeMethod(
            this, [this] { finish(Outcome::notStarted); }, Qt::QueuedConnection);
        return;
    }
    connect(server_.get(), &QLocalServer::newConnection, this, &HandoverServer::accept);
    // Launched only once the socket listens, so the copy finds it however early it connects.
    pid_ = process_.start ? process_.start(executable_, {takeOverArgument, socketPath_}) : std::nullopt;
    if (!pid_) {
        QMetaObject::invokeMethod(
            this, [this] { finish(Outcome::notStarted); }, Qt::QueuedConnection);
        return;
    }
    timeout_ = Clock::shared().singleShot(timeoutSeconds_, [this] { fail(); });
    // Notices a copy that dies before it ever connects, without waiting for the full time-out.
    alivePoll_ = Clock::shared().repeating(0.1, [this] { checkAlive(); });
}

void HandoverServer::checkAlive() {
    if (pid_ && process_.isAlive && !process_.isAlive(*pid_)) fail();
}

void HandoverServer::fail() {
    // Ending the copy also drops its connection, which calls fail() again; ending_ stops that
    // second round.
    if (done_ || ending_) return;
    // The outcome tells the listener whether the release hook has already run.
    endCopy(released_ ? Outcome::failedAfterRelease : Outcome::failedBeforeRelease);
}

void HandoverServer::endCopy(Outcome outcome) {
    // From here read() takes no more lines, so a late "up" cannot turn the failure into a success.
    ending_ = true;
    timeout_.reset();
    const auto alive = [this] { return pid_ && process_.isAlive && process_.isAlive(*pid_); };
    if (!alive()) {
        finish(outcome);
        return;
    }
    // A copy that hangs may never run the event loop that handles the polite request.
    if (process_.terminate) process_.terminate(*pid_);
    // Monotonic time, so a change of the system clock neither shortens nor stretches the wait.
    const double asked = Clock::shared().monotonic();
    alivePoll_ = Clock::shared().repeating(0.1, [this, outcome, alive, asked] {
        const double waited = Clock::shared().monotonic() - asked;
        // Once both waits are over, the outcome is reported even if the process is still listed as
        // alive.
        if (!alive() || waited >= terminateGraceSeconds + killWaitSeconds) {
            finish(outcome);
            return;
        }
        if (!killed_ && waited >= terminateGraceSeconds) {
            killed_ = true;
            if (process_.kill) process_.kill(*pid_);
        }
    });
}

void HandoverServer::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        // The first connection from the same user becomes the peer; others are dropped without
        // ending the hand-over.
        if (peer_ || !handoverPeerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        peer_ = socket;
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            read(socket); // an "up" may come with the end of the connection
            // The new copy keeps the connection until it is up: losing it first means it ended
            // or is ending.
            fail();
        });
        // Lines may have arrived before readyRead was connected, and no further signal would
        // announce them.
        read(socket);
    }
}

void HandoverServer::read(QLocalSocket* socket) {
    while (!done_ && !ending_ && socket->canReadLine()) {
        // A longer line is cut at 16 bytes, matches no command and is refused.
        const QByteArray line = socket->readLine(16);
        if (!released_ && line == handoverReady) {
            // Set before the hook runs, so a failure from here on counts as after the release.
            released_ = true;
            if (release_) release_();
            // Sent only after the hook has returned, because the copy takes "go" as leave to claim
            // what was given up.
            socket->write(handoverGo);
            socket->flush();
        } else if (released_ && line == handoverUp) {
            finish(Outcome::up);
        } else {
            // This also catches known words out of order, such as "up" before "ready" or a second
            // "ready".
            socket->abort(); // anything else is not the copy we started
            return;
        }
    }
}

void HandoverServer::finish(Outcome outcome) {
    if (done_) return;
    // Set before the signal goes out, so nothing a listener sets off can report a second outcome.
    done_ = true;
    timeout_.reset();
    alivePoll_.reset();
    if (peer_) peer_->disconnect(this);
    if (server_) server_->close();
    emit finished(outcome);
}

std::unique_ptr<HandoverClient> HandoverClient::fromArguments(const QStringList& arguments) {
    const qsizetype at = arguments.indexOf(takeOverArgument);
    // The flag without a path behind it gives null, the same as no flag.
    if (at < 0 || at + 1 >= arguments.size()) return nullptr;
    return std::make_unique<HandoverClient>(arguments.at(at + 1));
}

HandoverClient::HandoverClient(QString socketPath)
    : socket_(std::make_unique<QLocalSocket>()), socketPath_(std::move(socketPath)) {}

HandoverClient::~HandoverClient() = default;

// Blocks without an event loop. The limit applies to each wait, not to the whole: with 1000 ms,
// connecting, sending and waiting for the answer can take about 3 s together.
bool HandoverClient::waitForRelease(int timeoutMs) {
    socket_->connectToServer(socketPath_);
    if (!socket_->waitForConnected(timeoutMs)) return false;
    socket_->write(handoverReady);
    if (!socket_->waitForBytesWritten(timeoutMs)) return false;
    while (!socket_->canReadLine())
        if (!socket_->waitForReadyRead(timeoutMs)) return false;
    return socket_->readLine(16) == handoverGo;
}

void HandoverClient::reportUp() {
    if (socket_->state() != QLocalSocket::ConnectedState) return;
    socket_->write(handoverUp);
    // Pushes the line out here, as the event loop that would send it may not be running yet.
    socket_->waitForBytesWritten(2000);
    socket_->disconnectFromServer();
}

} // namespace vl
