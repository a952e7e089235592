#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vl {

// Relaunching and quitting the app.
struct AppManager {
    // Starts our own executable again, detached, then quits after the delay (every caller
    // passes 0.3 s). When it cannot be started the app quits at once.
    static void restart(double delaySeconds);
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
