#include "Browser/PageHostProcess.h"

#include "Base/Debug.h"
#include "Browser/RemoteEngine.h"
#include "Browser/Wire/PageWire.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vl {

using Kind = PageMessage::Kind;

namespace {

// The most of one of the host's lines that goes into the app's log.
constexpr qsizetype kMaxLogLine = 2000;
// How long the reap of a killed host may take before it is left to the event loop.
constexpr int kReapMs = 1000;
// Descriptors below this are marked one by one when the kernel cannot mark a range.
constexpr int kFallbackFdLimit = 4096;

// Runs in the forked child before exec, so only async-signal-safe calls. The host's end is the
// only descriptor besides the standard three the host gets, whatever the app itself inherited
// without close-on-exec.
void keepOnlyTheHostsEnd(int hostEnd, pid_t app) {
    const bool marked = (hostEnd == 3 || ::close_range(3, unsigned(hostEnd) - 1, CLOSE_RANGE_CLOEXEC) == 0) &&
                        ::close_range(unsigned(hostEnd) + 1, ~0U, CLOSE_RANGE_CLOEXEC) == 0;
    if (!marked)
        for (int fd = 3; fd < kFallbackFdLimit; ++fd)
            if (fd != hostEnd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(hostEnd, F_SETFD, 0);
    // The host ends with the app, also when the app cannot tell it to.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != app) ::_exit(127);
}

// A line the host sent, as one line of the app's log: it cannot start a line of its own there.
QString asOneLogLine(QString line) {
    line.truncate(kMaxLogLine);
    for (QChar& c : line) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    return line;
}

QString howItEnded(const QProcess& process) {
    // For a process ended by a signal, Qt gives the signal as the exit code.
    return process.exitStatus() == QProcess::CrashExit
               ? QStringLiteral("was ended by signal %1").arg(process.exitCode())
               : QStringLiteral("ended with code %1").arg(process.exitCode());
}

void logEnd(qint64 pid, const QProcess& process, const QString& when = {}) {
    Debug::log(QStringLiteral("Browser: the page engine's process (pid %1) %2%3")
                   .arg(pid)
                   .arg(howItEnded(process), when));
}

// A host that is done with gets `bound` to end by itself, then it is killed.
void endWithin(QProcess* process, qint64 pid, std::chrono::milliseconds bound) {
    if (process->state() == QProcess::NotRunning || process->property("vlEndArmed").toBool()) return;
    process->setProperty("vlEndArmed", true);
    QTimer::singleShot(bound, process, [process, pid, bound] {
        if (process->state() == QProcess::NotRunning) return;
        Debug::log(QStringLiteral("Browser: the page engine's process (pid %1) did not end within %2 ms; "
                                  "it is killed")
                       .arg(pid)
                       .arg(bound.count()));
        process->kill();
    });
}

} // namespace

PageHostProcess::PageHostProcess(QString hostPath, BrowserEngineConfig config, QObject* parent)
    : QObject(parent), hostPath_(std::move(hostPath)), config_(std::move(config)) {}

PageHostProcess::~PageHostProcess() {
    letGo();
}

qint64 PageHostProcess::processId() const {
    return process_ && process_->state() != QProcess::NotRunning ? pid_ : 0;
}

bool PageHostProcess::endedBySignal() const {
    return ended_ && process_ && process_->exitStatus() == QProcess::CrashExit;
}

void PageHostProcess::start() {
    if (state_ == State::starting || state_ == State::up || state_ == State::shutDown) return;
    letGo();
    ++start_;
    state_ = State::starting;
    pid_ = 0;
    ended_ = false;

    int ends[2] = {-1, -1};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        settle(State::failed,
               QStringLiteral("no socket pair: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    const int appEnd = ends[0];
    int hostEnd = ends[1];
    // With a standard descriptor closed in the app, the end could have its number, which the
    // host's standard channels take over in the child.
    if (hostEnd <= 2) {
        const int moved = ::fcntl(hostEnd, F_DUPFD_CLOEXEC, 3);
        ::close(hostEnd);
        hostEnd = moved;
    }

    auto* process = new QProcess(this);
    process_ = process;
    process->setProgram(hostPath_);
    process->setArguments({QStringLiteral("--fd"), QString::number(hostEnd)});
    // The host's output and errors go where the app's go.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setChildProcessModifier([hostEnd, app = ::getpid()] { keepOnlyTheHostsEnd(hostEnd, app); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (process != process_ || error != QProcess::FailedToStart) return;
        settle(State::failed, QStringLiteral("it could not be started: ") + process->errorString());
    });
    connect(process, &QProcess::finished, this, [this, process] {
        if (process == process_) processEnded();
    });
    if (hostEnd >= 0) {
        process->start();
        pid_ = process->processId();
        ::close(hostEnd);
    } else {
        settle(State::failed, QStringLiteral("no descriptor for its end of the connection"));
    }

    auto* wire = new PageWire(appEnd);
    wire_ = wire;
    PageMessage configure;
    configure.kind = Kind::Configure;
    configure.number = config_.forwardingPort;
    configure.text = config_.storagePath;
    configure.list = {config_.directToken, config_.proxiedToken};
    wire->send(configure);
    auto* engine = new RemoteEngine(wire, this);
    engine_ = engine;
    engine->onUp = [this] { settle(State::up); };
    engine->onFailed = [this](const QString& why) {
        settle(State::failed, "its engine cannot start: " + why);
    };
    engine->onLogLine = [](const QString& line) { Debug::log("Page engine: " + asOneLogLine(line)); };
    engine->onLost = [this] { connectionEnded(); };
}

void PageHostProcess::processEnded() {
    ended_ = true;
    logEnd(pid_, *process_);
    // What the host sent before it ended is read first: its last word may be why it failed.
    if (wire_) wire_->readArrived();
    if (state_ == State::starting) settle(State::failed, endedBeforeUp());
    // Everything pending on its engine is answered before a loss is reported.
    if (wire_) wire_->close();
}

QString PageHostProcess::endedBeforeUp() const {
    return QStringLiteral("it ") + howItEnded(*process_) + " before it was up";
}

void PageHostProcess::connectionEnded() {
    if (state_ == State::up) {
        settle(State::lost);
        return;
    }
    if (state_ != State::starting) return;
    // Why is the process's to tell (its start failing, or how it ended), which it gets
    // endBound to do.
    if (process_ && process_->state() != QProcess::NotRunning)
        endWithin(process_, pid_, endBound);
    else
        settle(State::failed,
               ended_ ? endedBeforeUp() : QStringLiteral("its connection ended before it was up"));
}

void PageHostProcess::settle(State outcome, const QString& why) {
    const bool known = state_ != State::starting && !(state_ == State::up && outcome == State::lost);
    if (known) return;
    state_ = outcome;
    if (outcome == State::failed) Debug::log("Browser: the page engine's process did not come up: " + why);
    if (outcome == State::lost)
        Debug::log(QStringLiteral("Browser: the page engine's process (pid %1) was lost").arg(pid_));
    if (outcome != State::up && process_) endWithin(process_, pid_, endBound);
    // Reported from the event loop: a handler may start the host again or let this object go.
    QMetaObject::invokeMethod(
        this,
        [this, outcome, why, start = start_] {
            if (start != start_) return;
            if (outcome == State::up && onUp) onUp();
            if (outcome == State::failed && onFailed) onFailed(why);
            if (outcome == State::lost && onLost) onLost();
        },
        Qt::QueuedConnection);
}

void PageHostProcess::letGo() {
    if (RemoteEngine* engine = engine_) {
        engine->onUp = nullptr;
        engine->onFailed = nullptr;
        engine->onLost = nullptr;
        // The host reads the connection's end and quits; every call pending on its engine is
        // answered. Pages that still hold the engine go inert once it is deleted.
        if (wire_) wire_->close();
        engine->deleteLater();
    }
    engine_ = nullptr;
    wire_ = nullptr;
    QProcess* process = std::exchange(process_, nullptr);
    if (!process) return;
    disconnect(process, nullptr, this, nullptr);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // It outlives this object until it has ended and been reaped, killed after endBound.
    process->setParent(QCoreApplication::instance());
    const qint64 pid = pid_;
    connect(process, &QProcess::finished, process, [process, pid] {
        logEnd(pid, *process, QStringLiteral(" after the app let it go"));
        process->deleteLater();
    });
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) process->deleteLater();
    });
    endWithin(process, pid, endBound);
}

void PageHostProcess::shutdown(std::chrono::milliseconds bound) {
    if (state_ == State::shutDown) return;
    state_ = State::shutDown;
    ++start_; // nothing more is reported
    if (wire_) {
        PageMessage quit;
        quit.kind = Kind::Quit;
        wire_->send(quit);
        wire_->flush();
    }
    if (engine_) engine_->onLost = nullptr;
    // The connection's end follows the quit: a host that missed the message still quits on it.
    if (wire_) wire_->close();
    QProcess* process = process_;
    if (process && process->state() != QProcess::NotRunning) {
        disconnect(process, nullptr, this, nullptr);
        QElapsedTimer waited;
        waited.start();
        // The one wait on the host, at quit: it runs no event loop.
        if (process->waitForFinished(int(bound.count()))) {
            logEnd(pid_, *process, QStringLiteral(" %1 ms after it was asked to quit").arg(waited.elapsed()));
        } else {
            Debug::log(QStringLiteral("Browser: the page engine's process (pid %1) did not end within %2 ms "
                                      "of being asked to quit; it is killed")
                           .arg(pid_)
                           .arg(bound.count()));
            process->kill();
            if (process->waitForFinished(kReapMs)) logEnd(pid_, *process);
        }
    }
    letGo();
}

} // namespace vl
