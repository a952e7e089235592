#pragma once

#include "Browser/BrowserEngine.h"
#include "Browser/ForwardingProxy.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class QLibrary;
class QThread;
class QTimer;

namespace vl {

class SettingsStore;
class ProxyPasswordStore;

// What a proxied connection does with the proxy settings as they are now: through the
// upstream proxy when host and port are usable, else refused (never directly).
RouteDecision decideRoute(BrowserRoute route, const SettingsStore& settings, const QString& password);

// Whether the engine sends its pages to the proxy it is given on its command line (our
// forwarding proxy). The engine honours that switch only while Qt uses the system's proxy
// configuration; an application-wide proxy or factory would send both routes out without
// our forwarding proxy, so no page is made then.
bool engineUsesItsCommandLineProxy();

// Starts the page engine the first time a window asks for it: the forwarding proxy, the engine
// module (loaded on a thread of its own), then the engine piece by piece, each on a later turn
// of the event loop so that the tray and hotkeys are handled in between. Until then nothing of
// the engine is loaded. Main thread.
class BrowserEngineHost {
public:
    static BrowserEngineHost& shared();
    ~BrowserEngineHost();

    // Where the engine module lies; by default next to the executable.
    static void setModulePath(const QString& path);
    // Tests map made-up host names of direct connections (before the first page).
    static void setDirectHostMap(ForwardingProxy::DirectHostMap map);

    bool isStarted() const { return up_; }
    // A window asked for the engine in this session: its threads and helper processes may be up
    // until the application object goes.
    bool wasAskedFor() const { return quitWatched_; }
    // The engine once it is up; nothing before, or when it cannot start (module missing, no
    // loopback port) or must not (see engineUsesItsCommandLineProxy).
    BrowserEngine* engine();
    // Starts the engine unless it has, and runs `ready` once it is up or has failed, unless
    // `owner` is gone by then; at once when that is known already. A start that no living
    // owner waits for any more stops between two pieces and goes on at the next call.
    void whenStarted(QObject* owner, std::function<void()> ready);
    const ForwardingProxy* forwardingProxy() const { return proxy_.get(); }
    // Runs `ready` once the proxy password has been read for this run (at once when it has).
    void whenPasswordRead(std::function<void()> ready);
    // Run when the app quits, before the engine goes (the windows close their pages there).
    void setBeforeShutdown(std::function<void()> hook) { beforeShutdown_ = std::move(hook); }
    // Closes the windows, then lets the engine go; once the engine has been loaded the process
    // ends within engineTeardownBound from then on (see ExitDeadline).
    void shutdown();
    static constexpr std::chrono::milliseconds engineTeardownBound{3000};

private:
    struct Starter {
        QPointer<QObject> owner;
        std::function<void()> ready;
    };

    BrowserEngineHost();
    // The forwarding proxy, then the module loaded on a thread of its own; false when it
    // cannot start.
    bool startLoadingModule();
    bool createEngine();
    void queueNextPiece();
    void startNextPiece();
    // The engine is up or has failed: each waiting window gets its turn.
    void finishStart();
    void watchMainThread();
    void stopWatching();
    void stopWatchingSoon();

    std::unique_ptr<ForwardingProxy> proxy_;
    std::unique_ptr<QLibrary> module_;
    std::unique_ptr<QThread> loader_;
    qint64 loadMs_ = 0; // written by the loader, read once it has finished
    std::unique_ptr<BrowserEngine> engine_;
    std::function<void()> beforeShutdown_;
    bool up_ = false;
    bool failed_ = false;
    bool pieceQueued_ = false;
    bool shutDown_ = false;
    bool quitWatched_ = false;
    std::vector<Starter> starters_;
    // How long the start held the main thread: its pieces' total, and the longest gap between
    // the ticks of a timer that runs through the start until a while after the waiting windows
    // have their pages.
    static constexpr int watchTailMs = 500;
    qint64 startMs_ = 0;
    QStringList pieceMs_;
    qint64 longestHoldMs_ = 0;
    int turnsLeft_ = 0;
    std::unique_ptr<QTimer> watch_;
    QElapsedTimer lastTick_;
    bool passwordRead_ = false;
    bool passwordReading_ = false;
    bool keyringSlowTold_ = false;
    std::vector<std::function<void()>> waiting_;
};

} // namespace vl
