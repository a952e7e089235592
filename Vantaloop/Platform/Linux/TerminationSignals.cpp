#include "Platform/Linux/TerminationSignals.h"

#include "Base/ExitDeadline.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace vl {

namespace {

// What the handler learns of one signal; written whole (far below PIPE_BUF) to each pipe.
struct Received {
    int signal = 0;
    pid_t sender = 0; // 0: not sent by a process
};

int signalPipe[2] = {-1, -1}; // to the main thread's callback
int reportPipe[2] = {-1, -1}; // to the thread that reports and starts the deadline
std::atomic<long> deadlineMs{0};
std::mutex reportMutex;
std::function<void(const QString&)> reportLine;

void handleSignal(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    Received received;
    received.signal = signal;
    // SI_USER, SI_QUEUE and SI_TKILL (all <= 0) carry the sending process; the kernel's own do not.
    if (info && info->si_code <= 0) received.sender = info->si_pid;
    [[maybe_unused]] auto toMain = ::write(signalPipe[1], &received, sizeof received);
    [[maybe_unused]] auto toReport = ::write(reportPipe[1], &received, sizeof received);
    errno = savedErrno;
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

// Reports each signal and starts the deadline at the first, whatever the main thread is doing.
// The sender's command line is read here, at once, before that process may end.
void watchSignals() {
    static std::once_flag started;
    std::call_once(started, [] {
        std::thread([] {
            bool first = true;
            for (;;) {
                Received received;
                const ssize_t got = ::read(reportPipe[0], &received, sizeof received);
                if (got < 0 && errno == EINTR) continue;
                if (got != ssize_t(sizeof received)) return;
                {
                    std::lock_guard lock(reportMutex);
                    if (reportLine) reportLine(describeTerminationSignal(received.signal, received.sender));
                }
                if (!std::exchange(first, false)) continue;
                const auto bound = std::chrono::milliseconds(deadlineMs.load());
                ExitDeadline::start(bound,
                                    QStringLiteral("A termination signal was not followed within %1 s; "
                                                   "the app ends without waiting for the rest of its end")
                                        .arg(double(bound.count()) / 1000.0));
            }
        }).detach();
    });
}

} // namespace

QString describeTerminationSignal(int signal, qint64 sender) {
    const QString name = QString::fromLatin1(signalName(signal));
    if (sender <= 0) return QStringLiteral("Received %1, not sent by a process").arg(name);
    QString command;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(sender));
    if (cmdline.open(QIODevice::ReadOnly)) {
        QByteArray bytes = cmdline.read(4096);
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        bytes.replace('\0', ' ');
        command = QString::fromUtf8(bytes).simplified();
    }
    if (command.isEmpty())
        return QStringLiteral("Received %1 from process %2 (its command line could not be read)")
            .arg(name)
            .arg(sender);
    return QStringLiteral("Received %1 from process %2: %3").arg(name).arg(sender).arg(command);
}

void onTerminationSignal(std::function<void(int)> callback, std::chrono::milliseconds deadline,
                         std::function<void(const QString&)> report) {
    if (signalPipe[0] < 0) {
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        // Blocking on the reading end only: the reporting thread waits there.
        if (::pipe2(reportPipe, O_CLOEXEC) != 0) return;
        ::fcntl(reportPipe[1], F_SETFL, ::fcntl(reportPipe[1], F_GETFL) | O_NONBLOCK);
    }
    deadlineMs = long(deadline.count());
    {
        std::lock_guard lock(reportMutex);
        reportLine = std::move(report);
    }
    watchSignals();
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [cb = std::move(callback)] {
        Received received;
        while (::read(signalPipe[0], &received, sizeof received) == ssize_t(sizeof received))
            cb(received.signal);
    });
    struct sigaction action {};
    action.sa_sigaction = handleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &action, nullptr);
}

} // namespace vl
