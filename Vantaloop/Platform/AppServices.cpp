#include "Platform/AppServices.h"

#include "Platform/WatchedProcess.h"

#include <QStandardPaths>

#include <cerrno>
#include <mutex>

namespace vl {

namespace {

// posix_spawn runs nothing in the child but the exec. A fork of this many-threaded program can
// stop for good in the child before its exec (on a lock another thread held at the fork), and a
// fork-based detached start then waits for that child forever, on a launcher worker.
//
// The program is spawned itself, with no helper that forks it again (a failed exec is then
// reported), in a process group of its own but in our session. A session of its own is also a
// scheduling group of its own where the kernel groups by session (autogroup), and on a loaded
// machine a new group's first process was seen to wait seconds before it first ran. Our
// terminal's job control (Ctrl+C, its hang-up) reaches only our own process group. The program
// stays our child while we run, so we reap it; it runs on after we exit.
bool spawnDetached(const QString& program, const QStringList& arguments) {
    const QString resolved = QStandardPaths::findExecutable(program);
    if (resolved.isEmpty()) return false;
    pid_t pid = startReapedChild(resolved, arguments);
    // A script without a #! line runs under sh, as execvp would run it.
    if (pid == 0 && errno == ENOEXEC)
        pid = startReapedChild(QStringLiteral("/bin/sh"), QStringList{resolved} + arguments);
    return pid != 0;
}

class SpawnProcessLauncher final : public ProcessLauncher {
public:
    bool startDetached(const QString& program, const QStringList& arguments) override {
        return spawnDetached(program, arguments);
    }
};

std::mutex servicesMutex;

std::shared_ptr<ProcessLauncher>& launcherSlot() {
    static std::shared_ptr<ProcessLauncher> launcher = std::make_shared<SpawnProcessLauncher>();
    return launcher;
}

std::shared_ptr<LoginItemService>& loginItemsSlot() {
    static std::shared_ptr<LoginItemService> service;
    return service;
}

} // namespace

ProcessLauncher& ProcessLauncher::shared() {
    std::lock_guard lock(servicesMutex);
    return *launcherSlot();
}

void ProcessLauncher::setShared(std::shared_ptr<ProcessLauncher> launcher) {
    std::lock_guard lock(servicesMutex);
    launcherSlot() = launcher ? std::move(launcher) : std::make_shared<SpawnProcessLauncher>();
}

LoginItemService* LoginItemService::shared() {
    std::lock_guard lock(servicesMutex);
    return loginItemsSlot().get();
}

void LoginItemService::setShared(std::shared_ptr<LoginItemService> service) {
    std::lock_guard lock(servicesMutex);
    loginItemsSlot() = std::move(service);
}

} // namespace vl
