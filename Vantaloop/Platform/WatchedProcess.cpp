#include "Platform/WatchedProcess.h"

#include "Base/FileNameBytes.h"
#include "Base/MainQueue.h"
#include "Platform/SessionBus.h"

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vl {

namespace {

constexpr int kPollMs = 100;

int exitCodeOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reaps the child once it has ended and reports it; deletes itself afterwards.
class ChildWatch final : public QObject {
public:
    ChildWatch(pid_t pid, std::function<void(int)> exited)
        : QObject(QCoreApplication::instance()), pid_(pid), exited_(std::move(exited)) {
#ifdef SYS_pidfd_open
        pidfd_ = int(::syscall(SYS_pidfd_open, pid_, 0));
#endif
        if (pidfd_ >= 0) {
            // Readable once the process has ended.
            notifier_ = std::make_unique<QSocketNotifier>(pidfd_, QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { reap(); });
        } else {
            // Kernels without process descriptors: asked now and then, without blocking.
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] { reap(); });
            timer->start(kPollMs);
        }
    }
    ~ChildWatch() override {
        notifier_.reset();
        if (pidfd_ >= 0) ::close(pidfd_);
    }

private:
    void reap() {
        if (done_) return;
        int status = 0;
        const pid_t got = ::waitpid(pid_, &status, WNOHANG);
        if (got == 0) return; // still running
        done_ = true;
        if (notifier_) notifier_->setEnabled(false);
        // Reaped by someone else (got < 0): its code is unknown, so it is not called a failure.
        const int code = got == pid_ ? exitCodeOf(status) : 0;
        if (exited_) exited_(code);
        deleteLater();
    }

    pid_t pid_;
    std::function<void(int)> exited_;
    int pidfd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool done_ = false;
};

} // namespace

pid_t spawnChild(const QString& program, const QStringList& arguments) {
    std::vector<QByteArray> storage;
    // A file name's bytes reach the program as the file system spells them.
    storage.push_back(filenames::toBytes(program));
    for (const QString& argument : arguments)
        storage.push_back(filenames::toBytes(argument));
    std::vector<char*> argv;
    for (QByteArray& bytes : storage)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // Standard input from /dev/null: in a process group of its own, a program that read our
    // terminal would be stopped by it instead of reading.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The session's environment, without the address that keeps our own clients off a bus.
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        if (!sessionbus::isOwnAddress(*entry)) environment.push_back(*entry);
    environment.push_back(nullptr);
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, argv[0], &files, &attributes, argv.data(), environment.data());
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (error == 0) return pid;
    errno = error;
    return 0;
}

pid_t startReapedChild(const QString& program, const QStringList& arguments) {
    const pid_t pid = spawnChild(program, arguments);
    if (pid != 0) MainQueue::runOnMain([pid] { new ChildWatch(pid, {}); });
    return pid;
}

bool startWatchedProcess(const QString& program, const QStringList& arguments,
                         std::function<void(int exitCode)> exited) {
    const pid_t pid = spawnChild(program, arguments);
    if (pid == 0) return false;
    new ChildWatch(pid, std::move(exited));
    return true;
}

} // namespace vl
