#pragma once

#include "Services/Handover.h"
#include "Updater/UpdateManifest.h"
#include "Updater/VersionInstaller.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkRequest;

namespace vl {

struct FetchFailure;

namespace update {
class ArchiveDownload;
}

// The outcome of one completed check.
struct UpdateCheckResult {
    bool hasUpdate = false;
    std::optional<update::UpdateManifest> updateData; // set only with hasUpdate
    std::optional<QString> error;                     // the shown failure text
    // False when checking again cannot help: this build has no update site or key.
    bool canRetry = true;
    // An installed version that did not start: the dialog heads it as a failed update.
    bool updateFailed = false;
};

// Carries an update from the check to the installation: fetches and verifies the signed
// manifest, downloads and verifies the archive, and hands it to the installer. Everything
// it publishes changes on the main thread; network waits and file work never block it.
class UpdateManager final : public QObject {
    Q_OBJECT
public:
    enum class State { idle, checking, downloading, installing, error };

    // What the manager reads from the system; tests give their own.
    struct Environment {
        std::function<QString()> site; // the maker's site; empty: updates not configured
        QByteArray publicKey;          // raw Ed25519 release key; empty: updates refused
        QString systemVersion;         // major.minor of the running system; empty when unnamed
        QString systemId;              // its distribution (os-release ID)
        QString appVersion;
        QString cacheFolder;                                  // downloads go to a folder of ours in here
        std::function<void(QNetworkRequest&)> prepareRequest; // e.g. a test's own TLS trust
        // A download that receives nothing for this long has stalled and ends.
        double downloadStallSeconds = 30;
        std::function<void()> showDialog;
        // Where verified archives are installed: the running app's own root.
        update::InstallLayout installLayout;
        QString runningExecutable; // its version folder is kept when old versions go
        // After a successful installation, with the new executable: asks to restart now.
        std::function<void(const QString& executable)> installed;
        // After a successful installation, with the path that starts the install root's current
        // version: launch at login follows it when it is on.
        std::function<void(const QString& stableExecutable)> followInstall;
        // Replaces the installation (tests); it reports through installFinished().
        std::function<void(const QString& archive, const update::UpdateManifest&)> install;
        // How restartNow() starts and watches the new copy.
        HandoverServer::Process handoverProcess = HandoverServer::systemProcess();
        double handoverTimeoutSeconds = HandoverServer::defaultTimeoutSeconds;
        // Starts this copy again after it gave up its grabs to a new copy that then failed.
        std::function<void(const QStringList& arguments)> relaunchSelf;
    };
    static Environment systemEnvironment();

    static inline const QString skipVersionKey = QStringLiteral("appSkipVersion");
    static constexpr double progressThreshold = 0.05;

    static UpdateManager& shared();
    // A manager of its own (tests); shared() uses the system environment.
    explicit UpdateManager(Environment environment);
    ~UpdateManager() override;

    // Who asked: a check the user asks for always asks the site; the daily one may answer from
    // a manifest fetched within the hour.
    enum class CheckOrigin { user, daily };
    void checkForUpdates(bool showDialog, CheckOrigin origin = CheckOrigin::user);
    // Clears what an interrupted run left: staging folders and partial downloads. At start.
    void removeLeftovers();
    void downloadUpdate(const update::UpdateManifest& manifest);
    // A version installed by this copy that waits for a restart ("restart later").
    struct PendingRestart {
        QString executable; // empty when none
        QString version;
    };
    // The installer's report: an empty text is success, with what was installed.
    void installFinished(const QString& errorText, const PendingRestart& installed = {});
    // Starts the newly installed executable and quits once it is up. When it does not come
    // up, "current" goes back to the version before it, this copy keeps running and the
    // dialog says what happened.
    void restartNow(const QString& executable);
    // A copy started again after such a failure shows it (its command line names the version).
    void reportRolledBack(const QString& failedVersion);
    // At start, once this copy has claimed the desktop. A version on trial that is this copy
    // has started well: "current" switches to it. A version on trial that is another one is
    // started through the same hand-over as "restart now", and set aside when it does not
    // come up; `afterRollBack` (this copy was started again after such a failure) skips that.
    void settleTrialAtStart(bool afterRollBack);
    static inline const QString rolledBackArgument = QStringLiteral("--update-rolled-back");
    // How long the hand-over waits for a started copy to report back (the README's promise).
    static constexpr double trialSeconds = HandoverServer::defaultTimeoutSeconds;

    State state() const { return state_; }
    double progress() const { return progress_; }
    // The failure text while state() is error.
    const QString& errorText() const { return errorText_; }
    const std::optional<UpdateCheckResult>& updateCheckResult() const { return updateCheckResult_; }
    const std::optional<update::UpdateManifest>& updateAvailable() const { return updateAvailable_; }
    const QString& appVersion() const { return environment_.appVersion; }
    const PendingRestart& pendingRestart() const { return pendingRestart_; }

    const std::optional<QString>& skipVersion() const { return skipVersion_; }
    void setSkipVersion(const std::optional<QString>& version);

    Environment& environment() { return environment_; }

signals:
    void stateChanged();

private:
    void fetchSignature(quint64 generation, bool showDialog, const QString& manifestUrl,
                        const QByteArray& manifest);
    void failFetch(const FetchFailure& failure);
    void evaluate(bool showDialog, const QByteArray& manifest, const QByteArray& signature);
    void failCheck(const QString& text, bool clearAvailable = false, bool canRetry = true);
    void failDownload(const QString& key, const QString& description = {}, const QString& more = {});
    void verifyDownloaded(const QString& path, const update::UpdateManifest& manifest);
    void installVerified(const QString& archive, const update::UpdateManifest& manifest);
    void setState(State state, double progress = 0, const QString& errorText = {});
    void loadSkipVersion();
    void handoverFinished(HandoverServer::Outcome outcome, const QString& failedVersion);
    // The version to compare releases with: the newest of the running, current and trial ones.
    QString installedVersion() const;
    QNetworkAccessManager& network();

    Environment environment_;
    State state_ = State::idle;
    double progress_ = 0;
    double lastProgress_ = 0;
    QString errorText_;
    std::optional<UpdateCheckResult> updateCheckResult_;
    std::optional<update::UpdateManifest> updateAvailable_;
    std::optional<QString> skipVersion_;
    PendingRestart pendingRestart_;
    // The manifest and its signature as last fetched together and found to match; reused for
    // an hour, so a republished manifest is never paired with an older signature.
    struct SignedManifest {
        QString url;
        QByteArray manifest;
        QByteArray signature;
        double fetchedAt = 0;
    };
    std::optional<SignedManifest> signedManifest_;
    quint64 checkGeneration_ = 0; // a newer check makes the results of older ones stale
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<update::ArchiveDownload> download_;
    std::unique_ptr<HandoverServer> handover_;
};

} // namespace vl
