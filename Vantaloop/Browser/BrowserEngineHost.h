#pragma once

#include "Browser/BrowserEngine.h"
#include "Browser/ForwardingProxy.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QObject;
class QTimer;

namespace vl {

class EmbeddedClient;
class PageHostProcess;
class SettingsStore;

// What a proxied connection does with the proxy settings as they are now: through the
// upstream proxy when host and port are usable, else refused (never directly).
RouteDecision decideRoute(BrowserRoute route, const SettingsStore& settings, const QString& password);

// Whether the engine sends its pages to the proxy it is given on its command line (our
// forwarding proxy). The engine honours that switch only while Qt uses the system's proxy
// configuration; an application-wide proxy or factory would send both routes out without
// our forwarding proxy, so no page is made then.
bool engineUsesItsCommandLineProxy();

// Starts the page engine the first time a window asks for it: the forwarding proxy here, then
// the engine in a process of its own (vl_page_host, see PageHostProcess), which the main thread
// never waits for. Until then nothing of the engine runs. Should that process go once it is up,
// the windows are told (watchLoss) and the next window that asks starts it again. Main thread.
class BrowserEngineHost {
public:
    // How often the engine's process may be lost within lossWindow before it is not started
    // again until the app starts again. A process killed (or crashed) before it was up counts too.
    static constexpr int maxLosses = 3;
    static constexpr std::chrono::seconds lossWindow{60};
    // How long the engine's process has at quit to close its profiles and end before it is killed.
    static constexpr std::chrono::milliseconds hostEndBound{3000};

    // The app's one; tests make their own.
    static BrowserEngineHost& shared();
    BrowserEngineHost();
    ~BrowserEngineHost();
    BrowserEngineHost(const BrowserEngineHost&) = delete;
    BrowserEngineHost& operator=(const BrowserEngineHost&) = delete;

    // The engine's program; by default vl_page_host next to the executable.
    static void setHostPath(const QString& path);
    // Tests map made-up host names of direct connections (before the first page).
    static void setDirectHostMap(ForwardingProxy::DirectHostMap map);
    // What tells the pages' views, embedded in our windows, of focus and keys: handed to each
    // engine made from now on, and to the current one.
    void setEmbeddedClient(std::shared_ptr<EmbeddedClient> client);

    bool isStarted() const { return up_; }
    // A window asked for the engine in this session: its process may run until the app quits.
    bool wasAskedFor() const { return quitWatched_; }
    // The engine once it is up; nothing before, once it is lost, or when it cannot start (its
    // program missing or failing, no loopback port) or must not (engineUsesItsCommandLineProxy).
    BrowserEngine* engine();
    // The engine's process id while it runs (0 otherwise).
    qint64 hostProcessId() const;
    // Starts the engine unless it is up, and runs `ready` once it is up or has failed, unless
    // `owner` is gone by then; at once when that is known already. After a loss this starts it
    // again, unless it was lost maxLosses times within lossWindow. A start that no living owner
    // waits for any more is not begun; the next call begins it.
    void whenStarted(QObject* owner, std::function<void()> ready);
    // Runs `lost` each time the engine's process goes once it was up (it ended, crashed or was
    // killed), while `owner` lives: its pages are dead from then on (their calls do nothing), so
    // the window drops them, shows its loading view and asks whenStarted again, which starts a
    // new process. Called from the event loop with isStarted() already false; not to delete
    // `owner` from (deleteLater). One listener per owner: a second call replaces the first.
    void watchLoss(QObject* owner, std::function<void()> lost);
    const ForwardingProxy* forwardingProxy() const { return proxy_.get(); }
    // Runs `ready` once the proxy password has been read for this run (at once when it has).
    void whenPasswordRead(std::function<void()> ready);
    // Run when the app quits, before the engine goes (the windows close their pages there).
    void setBeforeShutdown(std::function<void()> hook) { beforeShutdown_ = std::move(hook); }
    // Closes the windows, then asks the engine's process to quit (it closes its profiles, writing
    // their cookies) and waits for it up to hostEndBound without the event loop, then kills it.
    void shutdown();

private:
    struct Starter {
        QPointer<QObject> owner;
        std::function<void()> ready;
    };
    struct LossWatcher {
        QPointer<QObject> owner;
        std::function<void()> lost;
    };

    void queueLaunch();
    void launch();
    // The forwarding proxy and the engine's process, made at the first launch; false when there
    // is no loopback port for the proxy.
    bool prepare();
    void hostUp();
    void hostFailed(const QString& why);
    void hostLost();
    // Counts a loss of the engine's process; true once it was lost maxLosses times within lossWindow.
    bool countLoss();
    // The engine is up or has failed: each waiting window gets its turn.
    void finishStart();
    void watchMainThread();
    void stopWatching();
    void stopWatchingSoon();

    // What timers and connections of this object run on; goes at the shutdown.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<ForwardingProxy> proxy_;
    std::unique_ptr<PageHostProcess> process_;
    std::shared_ptr<EmbeddedClient> embedding_;
    std::function<void()> beforeShutdown_;
    bool up_ = false;
    bool starting_ = false;
    bool failed_ = false;
    bool exhausted_ = false; // lost too often: not started again
    bool launchQueued_ = false;
    bool shutDown_ = false;
    bool quitWatched_ = false;
    std::vector<Starter> starters_;
    std::vector<LossWatcher> lossWatchers_;
    std::deque<qint64> losses_; // when, on the monotonic clock below
    QElapsedTimer sinceCreated_;
    // From the process's launch to its engine up.
    QElapsedTimer launched_;
    // How long the start held the main thread: the longest gap between the ticks of a timer that
    // runs through the start until a while after the waiting windows have their pages.
    static constexpr int watchTailMs = 500;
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
