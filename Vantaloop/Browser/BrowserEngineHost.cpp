#include "Browser/BrowserEngineHost.h"

#include "Base/Debug.h"
#include "Base/ExitDeadline.h"
#include "Base/Localization.h"
#include "Base/SettingsStore.h"
#include "Browser/ProfileFolderCheck.h"
#include "Browser/ProxyPasswordStore.h"
#include "Browser/ProxySettings.h"
#include "Components/Toast.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLibrary>
#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

namespace vl {

namespace {

QString& modulePath() {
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

BrowserEngineHost::BrowserEngineHost() = default;

BrowserEngineHost::~BrowserEngineHost() {
    shutdown();
}

void BrowserEngineHost::shutdown() {
    shutDown_ = true;
    stopWatching();
    // A module still loading is waited for: the library cannot be left half mapped.
    if (loader_) std::exchange(loader_, nullptr)->wait();
    starters_.clear();
    if (beforeShutdown_) std::exchange(beforeShutdown_, nullptr)();
    // The windows have closed and saved their state. What follows is mostly the engine's own
    // teardown (its profiles now, its threads and helper processes when the application object
    // goes), which now and then never returns; the app must end all the same.
    if (engine_)
        ExitDeadline::start(
            engineTeardownBound,
            QStringLiteral("Browser: the page engine did not finish its teardown within %1 s; "
                           "the app ends without waiting for it")
                .arg(engineTeardownBound.count() / 1000));
    engine_.reset();
    up_ = false;
    proxy_.reset();
    // The module stays mapped (the engine's own threads may still run its code): only unload()
    // would unmap it, not the end of the object that loaded it.
    module_.reset();
}

void BrowserEngineHost::setModulePath(const QString& path) {
    modulePath() = path;
}

void BrowserEngineHost::setDirectHostMap(ForwardingProxy::DirectHostMap map) {
    directHostMap() = std::move(map);
}

BrowserEngine* BrowserEngineHost::engine() {
    if (!engineUsesItsCommandLineProxy()) {
        Debug::log(
            "Browser: an application-wide proxy is set; pages would bypass their routes, none is made");
        return nullptr;
    }
    return up_ ? engine_.get() : nullptr;
}

void BrowserEngineHost::whenStarted(QObject* owner, std::function<void()> ready) {
    if (up_ || failed_ || shutDown_ || !engineUsesItsCommandLineProxy()) {
        if (ready) ready();
        return;
    }
    if (!quitWatched_) {
        // From the first window on: quitting closes the windows and the engine in order,
        // also while the engine still starts.
        quitWatched_ = true;
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] { shutdown(); });
    }
    starters_.push_back({owner, std::move(ready)});
    if (!watch_) watchMainThread();
    queueNextPiece();
}

void BrowserEngineHost::queueNextPiece() {
    if (pieceQueued_) return;
    pieceQueued_ = true;
    // A real timer (one of zero is a posted call, run before anything else is looked at): the
    // window system's events (tray, hotkeys) that came in meanwhile are handled before it.
    QTimer::singleShot(1, Qt::PreciseTimer, qApp, [this] {
        pieceQueued_ = false;
        startNextPiece();
    });
}

void BrowserEngineHost::startNextPiece() {
    if (shutDown_ || up_ || failed_ || loader_) return; // a loaded module queues the next piece
    starters_.erase(std::remove_if(starters_.begin(), starters_.end(),
                                   [](const Starter& starter) { return !starter.owner; }),
                    starters_.end());
    if (starters_.empty()) {
        // Every window that asked is gone: the rest waits for the next window.
        Debug::log("Browser: the page engine's start waits, no window needs it now");
        stopWatching();
        return;
    }
    QElapsedTimer piece;
    piece.start();
    if (!module_)
        failed_ = !startLoadingModule();
    else if (!engine_)
        failed_ = !createEngine();
    else
        up_ = engine_->startNextPiece();
    startMs_ += piece.elapsed();
    pieceMs_.push_back(QString::number(piece.elapsed()));
    if (up_ || failed_)
        finishStart();
    else if (!loader_)
        queueNextPiece();
}

bool BrowserEngineHost::startLoadingModule() {
    auto& passwords = ProxyPasswordStore::shared();
    SettingsStore* settings = &SettingsStore::shared();
    proxy_ = std::make_unique<ForwardingProxy>(
        [settings, &passwords](BrowserRoute route) {
            return decideRoute(route, *settings, passwords.currentPassword());
        },
        directHostMap());
    if (!proxy_->start()) {
        Debug::log("Browser: no loopback port for the page engine");
        return false;
    }
    QString path = modulePath();
    if (path.isEmpty())
        path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("vl_browser_engine.so"));
    module_ = std::make_unique<QLibrary>(path);
    // Mapping the engine's libraries and loading the OpenGL driver take the longest part of the
    // start and need not hold the main thread: they run on a thread of their own.
    loader_.reset(QThread::create([library = module_.get(), &loadMs = loadMs_] {
        QElapsedTimer load;
        load.start();
        if (library->load())
            if (const auto prepare =
                    reinterpret_cast<VlPrepareBrowserEngine>(library->resolve("vlPrepareBrowserEngine")))
                prepare();
        loadMs = load.elapsed();
    }));
    QObject::connect(loader_.get(), &QThread::finished, qApp, [this] {
        if (!loader_) return; // waited for by the shutdown
        loader_->wait();
        loader_.reset();
        queueNextPiece();
    });
    loader_->start();
    return true;
}

bool BrowserEngineHost::createEngine() {
    const auto create = reinterpret_cast<VlCreateBrowserEngine>(module_->resolve("vlCreateBrowserEngine"));
    if (!create) {
        Debug::log("Browser: the page engine cannot be loaded: " + module_->errorString());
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
    engine_.reset(create(&config));
    return engine_ != nullptr;
}

void BrowserEngineHost::finishStart() {
    if (up_)
        Debug::log(QStringLiteral("Browser: page engine started in %1 ms (pieces of %2 ms), its "
                                  "module loaded in %3 ms off the main thread")
                       .arg(startMs_)
                       .arg(pieceMs_.join(QStringLiteral(", ")))
                       .arg(loadMs_));
    // The waiting windows make their pages on a later turn.
    auto starters = std::exchange(starters_, {});
    turnsLeft_ = int(starters.size());
    for (Starter& starter : starters) {
        QTimer::singleShot(0, qApp, [this, starter = std::move(starter)] {
            if (starter.owner && starter.ready) starter.ready();
            if (--turnsLeft_ == 0) stopWatchingSoon();
        });
    }
    if (turnsLeft_ == 0) stopWatchingSoon();
}

void BrowserEngineHost::stopWatchingSoon() {
    // The pages' views draw their first frames a little later, on the main thread too.
    QTimer::singleShot(watchTailMs, qApp, [this] { stopWatching(); });
}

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
    if (passwordReading_) return;
    passwordReading_ = true;
    auto& passwords = ProxyPasswordStore::shared();
    // A slow keyring (one waiting to be unlocked) is waited for, and the user is told once.
    QObject::connect(&passwords, &ProxyPasswordStore::keyringSlow, &passwords, [this] {
        if (passwordRead_ || std::exchange(keyringSlowTold_, true)) return;
        Toast::show(std::nullopt, localized("launcher.proxy.keyring_slow"));
    });
    passwords.read([this](const ProxyPasswordStore::Result& result) {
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
