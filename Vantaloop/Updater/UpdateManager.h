#pragma once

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

namespace update {
class ArchiveDownload;
}

// The outcome of one completed check.
struct UpdateCheckResult {
    bool hasUpdate = false;
    std::optional<update::UpdateManifest> updateData; // set only with hasUpdate
    std::optional<QString> error;                     // the shown failure text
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
        QString systemVersion;         // major.minor of the running system
        QString appVersion;
        QString cacheFolder;                                  // downloads go to a folder of ours in here
        std::function<void(QNetworkRequest&)> prepareRequest; // e.g. a test's own TLS trust
        std::function<void()> showDialog;
        // Where verified archives are installed: the running app's own root.
        update::InstallLayout installLayout;
        QString runningExecutable; // its version folder is kept when old versions go
        // After a successful installation, with the new executable: asks to restart now.
        std::function<void(const QString& executable)> installed;
        // Replaces the installation (tests); it reports through installFinished().
        std::function<void(const QString& archive, const update::UpdateManifest&)> install;
    };
    static Environment systemEnvironment();

    static inline const QString skipVersionKey = QStringLiteral("appSkipVersion");
    static constexpr double progressThreshold = 0.05;

    static UpdateManager& shared();
    // A manager of its own (tests); shared() uses the system environment.
    explicit UpdateManager(Environment environment);
    ~UpdateManager() override;

    void checkForUpdates(bool showDialog);
    void downloadUpdate(const update::UpdateManifest& manifest);
    // The installer's report: an empty text is success.
    void installFinished(const QString& errorText);

    State state() const { return state_; }
    double progress() const { return progress_; }
    // The failure text while state() is error.
    const QString& errorText() const { return errorText_; }
    const std::optional<UpdateCheckResult>& updateCheckResult() const { return updateCheckResult_; }
    const std::optional<update::UpdateManifest>& updateAvailable() const { return updateAvailable_; }
    const QString& appVersion() const { return environment_.appVersion; }

    const std::optional<QString>& skipVersion() const { return skipVersion_; }
    void setSkipVersion(const std::optional<QString>& version);

    Environment& environment() { return environment_; }

signals:
    void stateChanged();

private:
    void fetchSignature(quint64 generation, bool showDialog, const QString& manifestUrl,
                        const QByteArray& manifest);
    void evaluate(bool showDialog, const QByteArray& manifest, const QByteArray& signature);
    void failCheck(const QString& text, bool clearAvailable = false);
    void failDownload(const QString& key, const QString& description = {});
    void verifyDownloaded(const QString& path, const update::UpdateManifest& manifest);
    void installVerified(const QString& archive, const update::UpdateManifest& manifest);
    void setState(State state, double progress = 0, const QString& errorText = {});
    void loadSkipVersion();
    QNetworkAccessManager& network();

    Environment environment_;
    State state_ = State::idle;
    double progress_ = 0;
    double lastProgress_ = 0;
    QString errorText_;
    std::optional<UpdateCheckResult> updateCheckResult_;
    std::optional<update::UpdateManifest> updateAvailable_;
    std::optional<QString> skipVersion_;
    quint64 checkGeneration_ = 0; // a newer check makes the results of older ones stale
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<update::ArchiveDownload> download_;
};

} // namespace vl
