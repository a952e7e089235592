/*
 * Carries the page engine through its life on the main thread: whenStarted queues a launch, launch
 * makes the proxy and the process once, and the process reports back to hostUp, hostFailed or
 * hostLost. The flags up_, starting_, failed_, exhausted_ and shutDown_ decide which calls still
 * act, and the last three are never cleared once set. Waiting windows sit in starters_ until
 * finishStart gives each its own turn of the event loop. Those turns hang on context_, so dropping
 * it at the shutdown cancels them. The proxy password is read apart from all this, once.
 */
#include "Browser/BrowserEngineHost.h"

#include "Base/Debug.h"
#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Browser/PageHostProcess.h"
#include "Browser/ProfileFolderCheck.h"
#include "Browser/ProxyPasswordStore.h"
#include "Browser/ProxySettings.h"
#include "Browser/RemoteEngine.h"
#include "Components/Toast.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <utility>

#include <unistd.h>

namespace vl {

namespace {

// Kept outside the host object, so it can be set before a host exists. prepare copies it when it
// makes the process, so a later change does not reach that process.
QString& hostPath() {
    static QString path;
    return path;
}

ForwardingProxy::DirectHostMap& directHostMap() {
    static ForwardingProxy::DirectHostMap map;
    return map;
}

} // namespace

RouteDecision decideRoute(BrowserRoute route, const SettingsStore& settings, const QString& password) {
    if (route == BrowserRoute::direct) return {RouteDecision::Kind::direct, {}};
    const ProxySettings proxy = ProxySettings::read(settings);
    const auto endpoint = proxy.endpoint();
    if (!endpoint) return {RouteDecision::Kind::refuse, {}};
    UpstreamProxy upstream;
    upstream.kind =
        proxy.type == ProxySettings::Type::http ? UpstreamProxy::Kind::http : UpstreamProxy::Kind::socks5;
    upstream.host = endpoint->host;
    upstream.port = endpoint->port;
    upstream.user = proxy.user;
    // A password without a user name is dropped here, so the upstream never gets one alone.
    upstream.password = proxy.user.isEmpty() ? QString() : password;
    return {RouteDecision::Kind::upstream, upstream};
}

bool engineUsesItsCommandLineProxy() {
    return QNetworkProxyFactory::usesSystemConfiguration() &&
           QNetworkProxy::applicationProxy().type() == QNetworkProxy::NoProxy;
}

BrowserEngineHost& BrowserEngineHost::shared() {
    static BrowserEngineHost host;
    return host;
}

BrowserEngineHost::BrowserEngineHost() : context_(std::make_unique<QObject>()) {
    sinceCreated_.start();
}

BrowserEngineHost::~BrowserEngineHost() {
    shutdown();
}

// Acts once, whether it comes from aboutToQuit, a direct call or the destructor. Setting the flag
// first also makes a call from within the hook return at once.
void BrowserEngineHost::shutdown() {
    if (std::exchange(shutDown_, true)) return;
    stopWatching();
    // Dropped before the hook runs, so windows on their way out are not told of the process's end
    // as a loss to recover from.
    starters_.clear();
    lossWatchers_.clear();
    if (beforeShutdown_) std::exchange(beforeShutdown_, nullptr)();
    // The windows have closed their pages. The engine's process closes its profiles (their
    // cookies are written then) and ends, or is killed once its time is up.
    if (process_) process_->shutdown(hostEndBound);
    // The process goes before the proxy its pages connect through.
    process_.reset();
    up_ = false;
    starting_ = false;
    embedding_.reset();
    proxy_.reset();
    context_.reset();
}

void BrowserEngineHost::setHostPath(const QString& path) {
    hostPath() = path;
}

void BrowserEngineHost::setDirectHostMap(ForwardingProxy::DirectHostMap map) {
    directHostMap() = std::move(map);
}

void BrowserEngineHost::setEmbeddedClient(std::shared_ptr<EmbeddedClient> client) {
    embedding_ = std::move(client);
    if (process_ && process_->engine()) process_->engine()->setEmbedding(embedding_);
}

// The proxy check is made anew on each call, so even an engine that is up is withheld once an
// application-wide proxy appears.
BrowserEngine* BrowserEngineHost::engine() {
    if (!engineUsesItsCommandLineProxy()) {
        Debug::log(
            "Browser: an application-wide proxy is set; pages would bypass their routes, none is made");
        return nullptr;
    }
    return up_ && process_ ? process_->engine() : nullptr;
}

qint64 BrowserEngineHost::hostProcessId() const {
    return process_ ? process_->processId() : 0;
}

// When the outcome is already settled, `ready` runs before this returns. It is not told the
// outcome: the caller learns that from engine(), which is null after a failure.
void BrowserEngineHost::whenStarted(QObject* owner, std::function<void()> ready) {
    if (up_ || failed_ || exhausted_ || shutDown_ || !engineUsesItsCommandLineProxy()) {
        if (ready) ready();
        return;
    }
    if (!quitWatched_) {
        // From the first window on: quitting closes the windows and the engine in order,
        // also while the engine still starts.
        quitWatched_ = true;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, context_.get(), [this] { shutdown(); });
    }
    starters_.push_back({owner, std::move(ready)});
    if (!watch_) watchMainThread();
    // While a start is under way the request only joins the queue, and the finishStart of that
    // start serves it too.
    if (!starting_) queueLaunch();
}

// The same pass drops listeners whose owner has died. An empty `lost` just removes the owner's
// listener.
void BrowserEngineHost::watchLoss(QObject* owner, std::function<void()> lost) {
    lossWatchers_.erase(std::remove_if(lossWatchers_.begin(), lossWatchers_.end(),
                                       [owner](const LossWatcher& watcher) {
                                           return !watcher.owner || watcher.owner == owner;
                                       }),
                        lossWatchers_.end());
    if (owner && lost) lossWatchers_.push_back({owner, std::move(lost)});
}

// launchQueued_ folds requests into one timer: three windows asking in the same turn give one
// launch.
void BrowserEngineHost::queueLaunch() {
    if (launchQueued_ || !context_) return;
    launchQueued_ = true;
    // On a later turn: a window that asked and closed at once starts nothing.
    QTimer::singleShot(1, Qt::PreciseTimer, context_.get(), [this] {
        launchQueued_ = false;
        launch();
    });
}

void BrowserEngineHost::launch() {
    // Checked again because a shutdown, a failure or another start may have come between the
    // queueing and this turn.
    if (shutDown_ || up_ || starting_ || failed_ || exhausted_) return;
    starters_.erase(std::remove_if(starters_.begin(), starters_.end(),
                                   [](const Starter& starter) { return !starter.owner; }),
                    starters_.end());
    if (starters_.empty()) {
        // Every window that asked is gone: the start waits for the next window.
        Debug::log("Browser: the page engine's start waits, no window needs it now");
        // whenStarted began this watch; with no start to measure it ends, and the next request
        // makes a new one.
        stopWatching();
        return;
    }
    if (!prepare()) {
        // Final for this run, as failed_ is not cleared. The waiting windows are still let go, so
        // none waits for an engine that will not come.
        failed_ = true;
        finishStart();
        return;
    }
    // Set before start(), so the state already holds should a callback come before start()
    // returns.
    starting_ = true;
    launched_.start();
    process_->start();
    // Each start makes a new engine over a new connection.
    if (RemoteEngine* engine = process_->engine()) engine->setEmbedding(embedding_);
}

// Does its work once: a start after a loss keeps the same proxy, port and tokens and only runs the
// process again.
bool BrowserEngineHost::prepare() {
    if (process_) return true;
    auto& passwords = ProxyPasswordStore::shared();
    SettingsStore* settings = &SettingsStore::shared();
    proxy_ = std::make_unique<ForwardingProxy>(
        [settings, &passwords](BrowserRoute route) {
            // Settings and password are looked up at each decision, so a change applies without a
            // new engine.
            return decideRoute(route, *settings, passwords.currentPassword());
        },
        directHostMap());
    if (!proxy_->start()) {
        Debug::log("Browser: no loopback port for the page engine");
        return false;
    }
    BrowserEngineConfig config;
    config.forwardingPort = proxy_->port();
    config.directToken = proxy_->token(BrowserRoute::direct);
    config.proxiedToken = proxy_->token(BrowserRoute::proxied);
    config.storagePath = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                             .filePath(QStringLiteral("Browser"));
    checkProfileFolderOnce(config.storagePath);
    // The engine turns its sandbox off as root (it cannot run there): said where the log is read.
    if (::geteuid() == 0)
        Debug::log(
            QStringLiteral("Page engine: running as root, so browser windows run without its sandbox"));
    QString path = hostPath();
    if (path.isEmpty())
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vl_page_host"));
    process_ = std::make_unique<PageHostProcess>(path, std::move(config));
    // In place before launch starts the process. They may hold `this` because the host owns
    // process_ and drops it in shutdown.
    process_->onUp = [this] { hostUp(); };
    process_->onFailed = [this](const QString& why) { hostFailed(why); };
    process_->onLost = [this] { hostLost(); };
    return true;
}

void BrowserEngineHost::hostUp() {
    starting_ = false;
    // Set before finishStart, whose `ready` calls can get an engine only once this is true.
    up_ = true;
    Debug::log(QStringLiteral("Browser: page engine started in %1 ms, from its process's launch to its "
                              "engine up")
                   .arg(launched_.elapsed()));
    finishStart();
}

void BrowserEngineHost::hostFailed(const QString& why) {
    starting_ = false;
    // Killed or crashed before it was up, which the next start need not meet: a loss, and the
    // windows that wait get that start. Only its own failure keeps it from starting again.
    if (process_ && process_->endedBySignal()) {
        // With maxLosses at 3, two kills within the window each queue another launch for the same
        // waiting windows; the third sets exhausted_ and lets them go without an engine.
        if (countLoss()) {
            finishStart();
        } else {
            Debug::log("Browser: the page engine's process was ended before it was up; it starts again");
            queueLaunch();
        }
        return;
    }
    failed_ = true;
    Debug::log("Browser: browser windows show no pages until the app starts again; the page engine "
               "cannot start: " +
               why);
    finishStart();
}

void BrowserEngineHost::hostLost() {
    // Cleared before the listeners run, so one that calls whenStarted from there joins a new start
    // instead of being answered as if the engine were up.
    up_ = false;
    starting_ = false;
    if (!countLoss())
        Debug::log("Browser: the page engine was lost; it starts again when a window asks for it");
    // A listener may add or replace listeners (by asking for the engine again): these are the
    // ones told of this loss.
    for (const LossWatcher& watcher : std::vector<LossWatcher>(lossWatchers_))
        if (watcher.owner && watcher.lost) watcher.lost();
}

// A sliding window: with losses at 10 s, 50 s and 80 s, the first is 70 s old by the third and
// drops out, leaving two. Another at 100 s makes three within 60 s, and exhausted_ is set. A loss
// exactly 60 s old still counts.
bool BrowserEngineHost::countLoss() {
    const qint64 now = sinceCreated_.elapsed();
    losses_.push_back(now);
    while (!losses_.empty() && now - losses_.front() > std::chrono::milliseconds(lossWindow).count())
        losses_.pop_front();
    if (int(losses_.size()) >= maxLosses) {
        exhausted_ = true;
        Debug::log(QStringLiteral("Browser: the page engine was lost %1 times within %2 s; it is not "
                                  "started again until the app starts again")
                       .arg(losses_.size())
                       .arg(lossWindow.count()));
    }
    return exhausted_;
}

void BrowserEngineHost::finishStart() {
    if (!context_) return;
    // The waiting windows make their pages on a later turn.
    auto starters = std::exchange(starters_, {});
    // Counts the turns still to come, so the watch outlasts the last window's page: for two
    // windows it goes 2, 1, 0.
    turnsLeft_ = int(starters.size());
    for (Starter& starter : starters) {
        QTimer::singleShot(0, context_.get(), [this, starter = std::move(starter)] {
            // The owner may have gone since the turn was queued; the count falls all the same.
            if (starter.owner && starter.ready) starter.ready();
            if (--turnsLeft_ == 0) stopWatchingSoon();
        });
    }
    // With nobody waiting no turn is queued, so the watch's end is set here.
    if (turnsLeft_ == 0) stopWatchingSoon();
}

void BrowserEngineHost::stopWatchingSoon() {
    // The pages' views draw their first frames a little later.
    if (context_) QTimer::singleShot(watchTailMs, context_.get(), [this] { stopWatching(); });
}

// A busy main thread delays the ticks: a call that blocks for 80 ms makes the next restart()
// return about 80, which becomes the maximum.
void BrowserEngineHost::watchMainThread() {
    longestHoldMs_ = 0;
    watch_ = std::make_unique<QTimer>();
    watch_->setTimerType(Qt::PreciseTimer);
    watch_->setInterval(2);
    lastTick_.start();
    QObject::connect(watch_.get(), &QTimer::timeout,
                     [this] { longestHoldMs_ = std::max(longestHoldMs_, lastTick_.restart()); });
    watch_->start();
}

void BrowserEngineHost::stopWatching() {
    if (!watch_) return;
    // The time since the last tick counts too, as a hold that has just ended may not have let the
    // timer fire yet.
    longestHoldMs_ = std::max(longestHoldMs_, lastTick_.elapsed());
    watch_.reset();
    if (!shutDown_ && (up_ || failed_))
        Debug::log(
            QStringLiteral("Browser: while the page engine started, the main thread held at most %1 ms "
                           "at a time")
                .arg(longestHoldMs_));
}

void BrowserEngineHost::whenPasswordRead(std::function<void()> ready) {
    if (passwordRead_) {
        if (ready) ready();
        return;
    }
    waiting_.push_back(std::move(ready));
    // Later callers only join waiting_, so the store is read once.
    if (passwordReading_) return;
    passwordReading_ = true;
    auto& passwords = ProxyPasswordStore::shared();
    // A slow keyring (one waiting to be unlocked) is waited for, and the user is told once.
    QObject::connect(&passwords, &ProxyPasswordStore::keyringSlow, &passwords, [this] {
        if (passwordRead_ || std::exchange(keyringSlowTold_, true)) return;
        Toast::show(std::nullopt, localized("launcher.proxy.keyring_slow"));
    });
    passwords.read([this](const ProxyPasswordStore::Result& result) {
        // Set before the waiters run, so one that calls whenPasswordRead again is answered at
        // once. They run whatever the result, a failed read included.
        passwordRead_ = true;
        if (result.keptInSettings)
            Toast::show(std::nullopt, localized("launcher.proxy.keyring_move_failed"));
        else if (result.status == ProxyPasswordStore::Status::failed && !keyringSlowTold_)
            Toast::show(std::nullopt, localized("launcher.proxy.keyring_read_failed"));
        else if (result.status == ProxyPasswordStore::Status::noKeyring && !result.password.isEmpty())
            Toast::show(std::nullopt, localized("launcher.proxy.keyring_missing"));
        for (auto& callback : std::exchange(waiting_, {}))
            if (callback) callback();
    });
}

} // namespace vl
