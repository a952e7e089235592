#pragma once

#include <QString>

#include <functional>

namespace vl {

// Relaunching and quitting the app.
struct AppManager {
    // Starts our own executable again, detached, then quits after the delay (every caller
    // passes 0.3 s). When it cannot be started the app quits at once.
    static void restart(double delaySeconds);
    // The same with another executable, e.g. a newly installed version of the app.
    static void restartWith(const QString& executable, double delaySeconds);
    // Quits the app through its normal shutdown.
    static void terminate();

    // What quitting does (default: leave the Qt event loop); the controller installs its own.
    static void setTerminateHandler(std::function<void()> handler);
    // Runs just before the new instance starts, e.g. to give up the single-instance lock.
    static void setBeforeRelaunch(std::function<void()> hook);
};

} // namespace vl
