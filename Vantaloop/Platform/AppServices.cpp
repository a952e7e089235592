#include "Platform/AppServices.h"

#include "Platform/WatchedProcess.h"

#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <mutex>

#include <sys/wait.h>

namespace vl {

namespace {

// posix_spawn runs nothing in the child but the exec. A fork of this many-threaded program can
// stop for good in the child before its exec (on a lock another thread held at the fork), and a
// fork-based detached start then waits for that child forever, on a launcher worker. setsid
// --fork puts the program in a session of its own with init as its parent, as a detached start
// does; the program is looked up first, so a missing one still reports failure.
bool spawnDetached(const QString& program, const QStringList& arguments) {
    const QString resolved = QStandardPaths::findExecutable(program);
    const QString setsid = QStandardPaths::findExecutable(QStringLiteral("setsid"));
    if (resolved.isEmpty()) return false;
    if (setsid.isEmpty()) return QProcess::startDetached(resolved, arguments);
    const pid_t pid = spawnChild(setsid, QStringList{QStringLiteral("--fork"), resolved} + arguments);
    if (pid == 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
