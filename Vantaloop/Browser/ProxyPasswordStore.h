#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <mutex>
#include <optional>

namespace vl {

class SettingsStore;

// The proxy password in the desktop's keyring (Secret Service). Never written to a file:
// without a keyring it is kept for this run only. A clear-text password left in the settings
// by an older version leaves the settings the first time the password is read and moves into
// the keyring when there is one (else it lasts for this run). The password last read or saved is
// kept in memory for the forwarding proxy, which may ask from any thread.
class ProxyPasswordStore final : public QObject {
    Q_OBJECT
public:
    enum class Status {
        ok,        // read, written or removed
        notFound,  // nothing stored: the password is empty
        noKeyring, // no keyring on this desktop: kept for this run only
        failed,    // the keyring refused or failed: nothing changed
    };
    struct Result {
        Status status = Status::ok;
        QString password;
        QString detail; // the keyring's own words on a failure; never contains the password
    };
    using Done = std::function<void(const Result&)>;

    static ProxyPasswordStore& shared();
    // service: the keyring item's service name; key: its account.
    ProxyPasswordStore(QString service, QString key, SettingsStore& settings, QObject* parent = nullptr);

    // Main thread; the completion runs on the main thread.
    void read(Done done);
    void write(const QString& password, Done done);
    void remove(Done done);

    // The password known to this run (read or saved), empty when none. Any thread.
    QString currentPassword() const;
    bool isSessionOnly() const;

private:
    void readKeyring(Done done);
    void remember(const QString& password, bool sessionOnly);
    // Runs a keyring job: `finished` turns its answer into the result. Without a session bus no
    // job runs, and a keyring that does not answer in time is not waited for: `unanswered`
    // gives the result then.
    template <class JobType>
    void run(JobType* job, std::function<Result(JobType&)> finished, Done done,
             std::function<Result()> unanswered);
    static Status keyringStatus(); // what a missing answer means
    static QString noAnswer();

    QString service_;
    QString key_;
    SettingsStore& settings_;
    mutable std::mutex mutex_;
    QString password_;
    bool sessionOnly_ = false;
};

} // namespace vl
