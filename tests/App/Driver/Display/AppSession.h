#pragma once
// The real executable as a new user starts it: a fresh home, onboarding gone through at its
// defaults; restarted when a step quits it, and its database checked once it has quit.
#include "DesktopProbe.h"
#include "Model/Invariants.h"
#include "StepPlayer.h"
#include "support/RunningApp.h"

#include <QString>

namespace vl::driver {

class AppSession {
public:
    AppSession(DesktopProbe& probe, StepPlayer& player);

    // An empty string once onboarding is through, the launcher shown and the tray icon embedded.
    QString startAsNewUser();
    bool running() const { return app_.running(); }
    // Still running, but it has said it stopped (it quits).
    bool stopping() const;
    // Whether a signal ended it, or a debugger it runs under caught one.
    bool diedBySignal() const;
    // Lets it end by itself, with the last of its output.
    void waitForEnd();
    int exitCode() const { return app_.exitCode(); }
    // After it ended by itself with code 0: the same home started again, an empty string once it
    // runs. A restart the app made itself (a new language) handed the desktop to a copy that runs
    // on detached: that copy is ended first and must close its database.
    QString restart();
    // Restarts that found the app handed over to a copy of its own.
    int handoversFollowed() const { return handovers_; }
    qint64 residentKilobytes() const;
    // Each thread's stack as a debugger attached for a moment reads it; empty when none attaches.
    QString threadStacks() const;
    // What it printed since the last call.
    QString newOutput();
    QString outputTail(int lines) const;
    // A value the app stored in its settings file (null when absent).
    QJsonValue setting(const QString& key) const { return app_.setting(key); }
    // The tray's Quit: an empty string once the app ended by itself with code 0.
    QString quitFromTray();
    // SIGTERM, as a session's end sends it: an empty string once the app ended by itself with code 0.
    QString terminate();
    // How long the last Quit that took took, from the key that chose it (or the signal) to the end of
    // the process.
    qint64 lastQuitMs() const { return lastQuitMs_; }
    // What its database holds once it has stopped writing (two reads alike), read while it runs;
    // nothing when the database could not be read.
    std::optional<StoredRows> settledStore() const;
    // Once it has quit: an empty string when its database passes SQLite's integrity check and
    // holds every row of `settled` as it was.
    QString checkDatabase(const std::optional<StoredRows>& settled) const;

    qint64 processId() const { return app_.processId(); }
    // The home it runs in, kept across restarts.
    QString home() const { return app_.home(); }
    QString databasePath() const;

private:
    DesktopProbe& probe_;
    StepPlayer& player_;
    test::RunningApp app_;
    qsizetype outputRead_ = 0;
    qsizetype stops_ = 0; // "Stopped" lines of the runs before the one running
    qint64 lastQuitMs_ = -1;
    int handovers_ = 0;
};

} // namespace vl::driver
