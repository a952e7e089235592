#include "Browser/ProxyPasswordStore.h"

#include "Base/AppIdentity.h"
#include "Base/SettingsStore.h"
#include "Browser/ProxySettings.h"

#include <qt6keychain/keychain.h>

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
        qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return ProxyPasswordStore::Status::noKeyring;
    return status;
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

void ProxyPasswordStore::remember(const QString& password, bool sessionOnly) {
    std::lock_guard lock(mutex_);
    password_ = password;
    sessionOnly_ = sessionOnly;
}

void ProxyPasswordStore::read(Done done) {
    const auto legacy = settings_.stringValue(ProxySettings::legacyPasswordKey);
    if (!legacy) {
        readKeyring(std::move(done));
        return;
    }
    // A clear-text password leaves the settings file as soon as it is read, keyring or not:
    // it is kept for this run and moves into the keyring when there is one.
    const QString password = *legacy;
    settings_.remove(ProxySettings::legacyPasswordKey);
    settings_.sync();
    remember(password, true);
    write(password, [password, done = std::move(done)](const Result& written) {
        Result result = written;
        result.password = password;
        if (done) done(result);
    });
}

void ProxyPasswordStore::readKeyring(Done done) {
    auto* job = makeJob<QKeychain::ReadPasswordJob>(service_, key_);
    connect(job, &QKeychain::Job::finished, this, [this, job, done = std::move(done)] {
        Result result;
        result.status = classify(*job);
        if (result.status == Status::ok) {
            result.password = job->textData();
            remember(result.password, false);
        } else if (result.status == Status::notFound) {
            remember({}, false);
        } else {
            result.detail = job->errorString();
            {
                std::lock_guard lock(mutex_);
                result.password = password_; // the password this run already knows, if any
            }
        }
        if (done) done(result);
    });
    job->start();
}

void ProxyPasswordStore::write(const QString& password, Done done) {
    auto* job = makeJob<QKeychain::WritePasswordJob>(service_, key_);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [this, job, password, done = std::move(done)] {
        Result result;
        result.status = classify(*job);
        if (result.status == Status::ok)
            remember(password, false);
        else if (result.status == Status::noKeyring)
            remember(password, true); // this run only
        if (result.status != Status::ok) result.detail = job->errorString();
        if (done) done(result);
    });
    job->start();
}

void ProxyPasswordStore::remove(Done done) {
    auto* job = makeJob<QKeychain::DeletePasswordJob>(service_, key_);
    connect(job, &QKeychain::Job::finished, this, [this, job, done = std::move(done)] {
        Result result;
        result.status = classify(*job);
        if (result.status == Status::ok || result.status == Status::notFound) {
            remember({}, false);
            result.status = Status::ok;
        } else {
            result.detail = job->errorString();
        }
        if (done) done(result);
    });
    job->start();
}

} // namespace vl
