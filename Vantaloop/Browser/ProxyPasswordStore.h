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
// kept in memory for the forwarding proxy, which may ask from any thread. A keyring that is slow
// to answer (one that waits for the user to unlock it) is waited for: keyringSlow says so once
// it has taken keyringSlowMs, and only after keyringGiveUpMs does the answer count as failed. An
// answer that comes later still is taken in all the same, unless a password was saved or cleared
// since its job started: an older answer never replaces a newer password.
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
        // An older version's clear-text password that the keyring did not take: it stays in the
        // settings (and lasts for this run) until a keyring takes it.
        bool keptInSettings = false;
    };
    static constexpr int keyringSlowMs = 5000;
    static constexpr int keyringGiveUpMs = 60000;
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

signals:
    // A keyring job has waited keyringSlowMs for its answer (main thread).
    void keyringSlow();

private:
    void readKeyring(Done done);
    // Keeps the password for this run unless a save or clear started after `since` (a count of
    // changeCount_); false when it was newer.
    bool remember(const QString& password, bool sessionOnly, quint64 since);
    // Starts a save or clear: its number, after which older answers are not taken in.
    quint64 beginChange() { return ++changeCount_; }
    // Runs a keyring job: `finished` turns its answer into the result, and runs for an answer
    // that comes after `done` too (so a late password is still taken in). Without a keyring on the
    // session bus no job runs; one that has not answered by keyringGiveUpMs gives `unanswered`'s result.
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
    quint64 changeCount_ = 0; // saves and clears started (main thread)
};

} // namespace vl
