#include "Browser/ProxyPasswordStore.h"

#include "Base/AppIdentity.h"
#include "Base/SettingsStore.h"
#include "Browser/ProxySettings.h"
#include "Platform/SessionBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QTimer>

#include <qt6keychain/keychain.h>

#include <memory>

namespace vl {

namespace {

ProxyPasswordStore::Status statusOf(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError:
        return ProxyPasswordStore::Status::ok;
    case QKeychain::EntryNotFound:
        return ProxyPasswordStore::Status::notFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return ProxyPasswordStore::Status::noKeyring;
    default:
        return ProxyPasswordStore::Status::failed;
    }
}

// Without a session bus the keyring library reports a generic error; it is still "no keyring".
ProxyPasswordStore::Status classify(const QKeychain::Job& job) {
    const auto status = statusOf(job.error());
    if (status == ProxyPasswordStore::Status::failed && job.error() == QKeychain::OtherError &&
        !sessionbus::addressGiven())
        return ProxyPasswordStore::Status::noKeyring;
    return status;
}

// Whether a session bus is there to ask. Without one the keyring is not there: the keyring
// library would start a bus of its own (which outlives the app) and wait half a minute on it.
bool sessionBusAvailable() {
    return sessionbus::available();
}

// Whether a keyring is on the session bus or can be started there. Without one the keyring
// library waits for the bus's own timeout (half a minute) before it says so.
bool keyringOnBus() {
    auto* bus = QDBusConnection::sessionBus().interface();
    if (!bus) return false;
    const QStringList names{QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd6"),
                            QStringLiteral("org.kde.kwalletd5"), QStringLiteral("org.kde.kwalletd")};
    for (const auto& name : names)
        if (bus->isServiceRegistered(name)) return true;
    const QDBusReply<QStringList> activatable = bus->call(QStringLiteral("ListActivatableNames"));
    if (!activatable.isValid()) return false;
    for (const auto& name : names)
        if (activatable.value().contains(name)) return true;
    return false;
}

bool keyringReachable() {
    return sessionBusAvailable() && keyringOnBus();
}

template <class JobType> JobType* makeJob(const QString& service, const QString& key) {
    auto* job = new JobType(service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false); // never a file
    job->setKey(key);
    return job;
}

} // namespace

ProxyPasswordStore& ProxyPasswordStore::shared() {
    static ProxyPasswordStore* const store = new ProxyPasswordStore(
        AppIdentity::bundleId().isEmpty() ? AppIdentity::appName() : AppIdentity::bundleId(),
        QStringLiteral("launcherProxyPassword"), SettingsStore::shared());
    return *store;
}

ProxyPasswordStore::ProxyPasswordStore(QString service, QString key, SettingsStore& settings, QObject* parent)
    : QObject(parent), service_(std::move(service)), key_(std::move(key)), settings_(settings) {}

QString ProxyPasswordStore::currentPassword() const {
    std::lock_guard lock(mutex_);
    return password_;
}

bool ProxyPasswordStore::isSessionOnly() const {
    std::lock_guard lock(mutex_);
    return sessionOnly_;
}

bool ProxyPasswordStore::remember(const QString& password, bool sessionOnly, quint64 since) {
    if (changeCount_ != since) return false; // a password saved or cleared since is newer
    std::lock_guard lock(mutex_);
    password_ = password;
    sessionOnly_ = sessionOnly;
    return true;
}

void ProxyPasswordStore::read(Done done) {
    const auto legacy = settings_.stringValue(ProxySettings::legacyPasswordKey);
    if (!legacy) {
        readKeyring(std::move(done));
        return;
    }
    // A clear-text password is kept for this run and moves into the keyring. It leaves the
    // settings file only once the keyring holds it: a keyring that refuses it, or none, would
    // otherwise lose it at the next start.
    const QString password = *legacy;
    remember(password, true, changeCount_);
    write(password, [this, password, done = std::move(done)](const Result& written) {
        if (written.status == Status::ok) {
            settings_.remove(ProxySettings::legacyPasswordKey);
            settings_.sync();
        }
        Result result = written;
        result.password = password;
        result.keptInSettings = written.status != Status::ok;
        if (done) done(result);
    });
}

template <class JobType>
void ProxyPasswordStore::run(JobType* job, std::function<Result(JobType&)> finished, Done done,
                             std::function<Result()> unanswered) {
    if (!keyringReachable()) {
        delete job;
        QMetaObject::invokeMethod(
            this,
            [unanswered, done = std::move(done)] {
                if (done) done(unanswered());
            },
            Qt::QueuedConnection);
        return;
    }
    auto answered = std::make_shared<bool>(false);
    connect(job, &QKeychain::Job::finished, this, [job, answered, finished, done] {
        const Result result = finished(*job); // taken in even when it comes too late for `done`
        if (std::exchange(*answered, true)) return;
        if (done) done(result);
    });
    QTimer::singleShot(keyringSlowMs, this, [this, answered] {
        if (!*answered) emit keyringSlow();
    });
    QTimer::singleShot(keyringGiveUpMs, this, [answered, unanswered, done] {
        if (std::exchange(*answered, true)) return;
        if (done) done(unanswered());
    });
    job->start();
}

void ProxyPasswordStore::readKeyring(Done done) {
    const quint64 since = changeCount_;
    run<QKeychain::ReadPasswordJob>(
        makeJob<QKeychain::ReadPasswordJob>(service_, key_),
        [this, since](QKeychain::ReadPasswordJob& job) {
            Result result;
            result.status = classify(job);
            if (result.status == Status::ok || result.status == Status::notFound) {
                result.password = result.status == Status::ok ? job.textData() : QString();
                // What was saved or cleared since this read started is the password now.
                if (!remember(result.password, false, since)) result.password = currentPassword();
            } else {
                result.detail = job.errorString();
                result.password = currentPassword(); // the password this run already knows, if any
            }
            return result;
        },
        std::move(done),
        [this] {
            return Result{keyringStatus(), currentPassword(), noAnswer()};
        });
}

void ProxyPasswordStore::write(const QString& password, Done done) {
    auto* writeJob = makeJob<QKeychain::WritePasswordJob>(service_, key_);
    writeJob->setTextData(password);
    const quint64 change = beginChange();
    run<QKeychain::WritePasswordJob>(
        writeJob,
        [this, password, change](QKeychain::WritePasswordJob& job) {
            Result result;
            result.status = classify(job);
            // A keyring that is missing or cannot save still leaves the password for this run.
            remember(password, result.status != Status::ok, change);
            if (result.status != Status::ok) result.detail = job.errorString();
            return result;
        },
        std::move(done),
        [this, password, change] {
            remember(password, true, change);
            return Result{keyringStatus(), {}, noAnswer()};
        });
}

void ProxyPasswordStore::remove(Done done) {
    const quint64 change = beginChange();
    run<QKeychain::DeletePasswordJob>(
        makeJob<QKeychain::DeletePasswordJob>(service_, key_),
        [this, change](QKeychain::DeletePasswordJob& job) {
            Result result;
            result.status = classify(job);
            if (result.status == Status::ok || result.status == Status::notFound) {
                remember({}, false, change);
                result.status = Status::ok;
            } else {
                result.detail = job.errorString();
            }
            return result;
        },
        std::move(done),
        [this, change] {
            // Nothing can be stored without a keyring: forgetting it for this run is all there is.
            remember({}, false, change);
            return Result{keyringStatus() == Status::noKeyring ? Status::ok : Status::failed, {}, noAnswer()};
        });
}

ProxyPasswordStore::Status ProxyPasswordStore::keyringStatus() {
    return keyringReachable() ? Status::failed : Status::noKeyring;
}

QString ProxyPasswordStore::noAnswer() {
    if (!sessionBusAvailable()) return QStringLiteral("no session bus, so no keyring");
    return keyringOnBus() ? QStringLiteral("the keyring did not answer")
                          : QStringLiteral("no keyring on the session bus");
}

} // namespace vl
