#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

// Relaunching and quitting the app.
struct AppManager {
    // Starts our own executable again (or the one set below), then quits. With a restart handler
    // set, that handler starts it and decides; else it is started detached and the app quits
    // after the delay (every caller passes 0.3 s), or at once when it cannot be started.
    static void restart(double delaySeconds);
    // Starts the executable through the app's safe hand-over: the running app stays until the
    // new one is up, and carries on when it does not come up.
    static void setRestartHandler(std::function<void(const QString& executable)> handler);
    // What restart() starts from now on: a version installed while this one runs ("restart
    // later"). Empty: our own executable.
    static void setRestartExecutable(const QString& executable);
    static QString restartExecutable();
    // The same with another executable and its arguments.
    static void restartWith(const QString& executable, double delaySeconds,
                            const QStringList& arguments = {});
    // Gives up what a new copy must claim (single-instance socket, input grabs) and writes the
    // settings out, as a relaunch does before it starts the new copy.
    static void releaseForRelaunch();
    // Quits the app through its normal shutdown.
    static void terminate();

    // What quitting does (default: leave the Qt event loop); the controller installs its own.
    static void setTerminateHandler(std::function<void()> handler);
    // Runs just before the new instance starts, e.g. to give up the single-instance lock.
    static void setBeforeRelaunch(std::function<void()> hook);
};

} // namespace vl
