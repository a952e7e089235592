#pragma once

#include "Base/Clock.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace vl {

// Hands the desktop from the running copy to a newly installed one, so that the running
// copy keeps everything until the new one has started and learns whether it came up.
//
// The new copy is started with `--take-over <socket>`. It connects and writes "ready"; the
// running copy then gives up its single-instance socket and input grabs and answers "go";
// the new copy claims them, starts, and writes "up".
inline const QString takeOverArgument = QStringLiteral("--take-over");

class HandoverServer final : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        up,                  // the new copy runs: quit
        notStarted,          // it could not be started; nothing was given up
        failedBeforeRelease, // it ended or stayed silent before "ready"; nothing was given up
        failedAfterRelease,  // it ended or stayed silent after "go"; the grabs are gone
    };
    struct Process {
        // Starts the program detached; its process id, or none when it could not start.
        std::function<std::optional<qint64>(const QString& program, const QStringList& arguments)> start;
        std::function<bool(qint64 pid)> isAlive;
        std::function<void(qint64 pid)> terminate; // asks a copy that did not come up to end
        std::function<void(qint64 pid)> kill;      // ends one that did not end when asked
    };
    static Process systemProcess();
    static constexpr double defaultTimeoutSeconds = 10.0;
    // How long a copy that failed may take to end when asked before it is killed, and how long
    // a killed one is waited for (one stuck in the kernel can outlast a kill).
    static constexpr double terminateGraceSeconds = 2.0;
    static constexpr double killWaitSeconds = 3.0;

    // `release` gives up what the new copy must claim, just before it is told to go.
    HandoverServer(QString executable, std::function<void()> release, Process process = systemProcess(),
                   double timeoutSeconds = defaultTimeoutSeconds);
    ~HandoverServer() override;

    // Starts the new copy; finished() follows once, never before start() returns.
    void start();
    const QString& socketPath() const { return socketPath_; }

signals:
    void finished(vl::HandoverServer::Outcome outcome);

private:
    void accept();
    void read(QLocalSocket* socket);
    void finish(Outcome outcome);
    void checkAlive();
    // A copy that failed is ended for sure before finished() reports it: until it is gone it
    // may hold the single-instance socket and the grabs the restarted copy needs.
    void fail();
    void endCopy(Outcome outcome);

    QString executable_;
    std::function<void()> release_;
    Process process_;
    double timeoutSeconds_;
    QString socketPath_;
    std::unique_ptr<QLocalServer> server_;
    QLocalSocket* peer_ = nullptr; // owned by server_
    std::optional<qint64> pid_;
    bool released_ = false;
    bool done_ = false;
    bool ending_ = false;
    bool killed_ = false;
    TimerHandle timeout_;
    TimerHandle alivePoll_;
};

// The new copy's side; made only when the command line asks for a takeover.
class HandoverClient {
public:
    static std::unique_ptr<HandoverClient> fromArguments(const QStringList& arguments);
    explicit HandoverClient(QString socketPath);
    ~HandoverClient();

    // Says it has started and waits until the running copy has let go; false when it never
    // answered (the running copy then keeps the desktop and this copy should end).
    bool waitForRelease(int timeoutMs = 10000);
    // Says it has come up; the running copy quits.
    void reportUp();

private:
    std::unique_ptr<QLocalSocket> socket_;
    QString socketPath_;
};

} // namespace vl
