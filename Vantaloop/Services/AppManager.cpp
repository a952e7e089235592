/*
 * Restarts or quits the program through one process-wide set of hooks. A restart goes to the
 * installed handler if there is one; otherwise restartWith runs the release step, starts the new
 * copy detached and quits after the delay. Hooks are copied under the mutex and called once it is
 * released, because it is not recursive and a hook that called one of the setters would deadlock.
 */
#include "Services/AppManager.h"

#include "Base/AppIdentity.h"
#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Platform/AppServices.h"

#include <QCoreApplication>

#include <mutex>

namespace vl {

namespace {

struct Hooks {
    std::mutex mutex;
    std::function<void()> terminate;
    std::function<void()> beforeRelaunch;
    std::function<void(const QString&)> restartHandler;
    TimerHandle pendingQuit;
    QString restartExecutable;
};

Hooks& hooks() {
    static Hooks h;
    return h;
}

} // namespace

void AppManager::restart(double delaySeconds) {
    QString executable = restartExecutable();
    // An empty path means none was set, so the path from AppIdentity is used.
    if (executable.isEmpty()) executable = AppIdentity::executablePath();
    std::function<void(const QString&)> handler;
    {
        std::lock_guard lock(hooks().mutex);
        handler = hooks().restartHandler;
    }
    // The handler takes over the whole restart and is not told delaySeconds.
    if (handler) {
        handler(executable);
        return;
    }
    restartWith(executable, delaySeconds);
}

void AppManager::setRestartHandler(std::function<void(const QString& executable)> handler) {
    std::lock_guard lock(hooks().mutex);
    hooks().restartHandler = std::move(handler);
}

void AppManager::setRestartExecutable(const QString& executable) {
    std::lock_guard lock(hooks().mutex);
    hooks().restartExecutable = executable;
}

QString AppManager::restartExecutable() {
    std::lock_guard lock(hooks().mutex);
    return hooks().restartExecutable;
}

void AppManager::releaseForRelaunch() {
    std::function<void()> before;
    {
        std::lock_guard lock(hooks().mutex);
        before = hooks().beforeRelaunch;
    }
    if (before) before();
    // The new copy reads the settings file as it starts: what this one changed must be in it.
    SettingsStore::shared().sync();
}

void AppManager::restartWith(const QString& executable, double delaySeconds, const QStringList& arguments) {
    releaseForRelaunch();
    // When the launch fails the program quits at once, without the delay; the beforeRelaunch hook
    // has already run by then.
    if (!ProcessLauncher::shared().startDetached(executable, arguments)) {
        terminate();
        return;
    }
    // The timer is made before the lock is taken, as its callback ends in terminate, which locks
    // the same mutex.
    TimerHandle quit = Clock::shared().singleShot(delaySeconds, [] { terminate(); });
    std::lock_guard lock(hooks().mutex);
    hooks().pendingQuit = std::move(quit);
}

void AppManager::terminate() {
    std::function<void()> handler;
    {
        std::lock_guard lock(hooks().mutex);
        handler = hooks().terminate;
    }
    // Without a handler, quit only asks the event loop to end, so control still returns to the
    // caller.
    if (handler)
        handler();
    else
        QCoreApplication::quit();
}

void AppManager::setTerminateHandler(std::function<void()> handler) {
    std::lock_guard lock(hooks().mutex);
    hooks().terminate = std::move(handler);
}

void AppManager::setBeforeRelaunch(std::function<void()> hook) {
    std::lock_guard lock(hooks().mutex);
    hooks().beforeRelaunch = std::move(hook);
}

} // namespace vl
