/*
 * Runs an update from check to restart. checkForUpdates() fetches a manifest and its signature,
 * and evaluate() decides whether it is an offer. downloadUpdate() then leads through
 * verifyDownloaded() and installVerified() to installFinished(), and restartNow() hands over to
 * the new version or, through handoverFinished(), returns to this one. State is published through
 * setState() on the main thread; hashing and unpacking run on workers that come back through
 * MainQueue. `checkGeneration_` lets late answers of an overtaken check be dropped.
 */
#include "Updater/UpdateManager.h"

#include "Base/AppIdentity.h"
#include "Base/Clock.h"
#include "Base/Debug.h"
#include "Base/DesktopWorkers.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Base/SettingsStore.h"
#include "Components/CancelAlert.h"
#include "Services/AppManager.h"
#include "Services/AppSettings.h"
#include "Services/CacheNet.h"
#include "Services/StartupManager.h"
#include "Updater/ArchiveDownload.h"
#include "Updater/UpdateDialogWin.h"
#include "Updater/UpdateVerification.h"
#include "Updater/VersionInstaller.h"
#include "Updater/VersionRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QThreadPool>
#include <QUrl>

#include <cmath>

namespace vl {

using update::UpdateManifest;

namespace {

update::SystemRelease readSystemRelease() {
    QFile file(QStringLiteral("/etc/os-release"));
    // An unreadable file gives an empty id and version, which evaluate() then passes to
    // releaseRunsOn().
    if (!file.open(QIODevice::ReadOnly)) return {};
    return update::systemReleaseFromOsRelease(file.readAll());
}

constexpr double manifestMaxAgeSeconds = 3600;

// The text of `key`, with the description (and the second detail) in place where it has them.
QString withDetail(const QString& key, const QString& description, const QString& more = {}) {
    const QString text = localized(key);
    // "%2" is tested first, since a text with two places has "%1" as well. Both details go in with
    // one arg() call, so a "%2" that happens to stand inside the description is not taken for a
    // place to fill.
    if (text.contains(QLatin1String("%2"))) return text.arg(description, more);
    // A text without a place for the detail is returned as it is, and the detail is dropped.
    return text.contains(QLatin1String("%1")) ? text.arg(description) : text;
}

// Asks whether to start the newly installed executable now; "later" keeps this one running.
void askToRestart(const QString& executable) {
    CancelAlert::Options options;
    options.onConfirm = [executable] { UpdateManager::shared().restartNow(executable); };
    CancelAlert::show({}, localized("vantaloop.update.install.complete.message"),
                      localized("vantaloop.update.install.complete.restart_now"),
                      localized("vantaloop.update.install.complete.restart_later"), options);
}

} // namespace

UpdateManager::Environment UpdateManager::systemEnvironment() {
    Environment environment;
    environment.site = [] { return AppSettings::makerSite(); };
    environment.publicKey = update::builtInPublicKey();
    const update::SystemRelease system = readSystemRelease();
    environment.systemVersion = system.version;
    environment.systemId = system.id;
    environment.appVersion = AppIdentity::appVersion();
    environment.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + '/' +
                              AppIdentity::bundleId();
    environment.showDialog = [] { UpdateDialogWin::shared().show(); };
    const QString running = AppIdentity::executablePath();
    // The install root is derived from the path of the running executable, and new versions are
    // expected to hold an executable of the same file name.
    environment.installLayout = {update::installRootFor(running), QFileInfo(running).fileName()};
    environment.runningExecutable = running;
    environment.installed = askToRestart;
    environment.followInstall = [](const QString& stable) {
        StartupManager::shared().followInstalledCopy(stable);
    };
    // Starts this same executable again; handoverFinished() uses it when a failed handover has
    // already made this copy give up its grabs.
    environment.relaunchSelf = [running](const QStringList& arguments) {
        AppManager::restartWith(running, 0.3, arguments);
    };
    return environment;
}

UpdateManager& UpdateManager::shared() {
    static UpdateManager instance(systemEnvironment());
    return instance;
}

UpdateManager::UpdateManager(Environment environment) : environment_(std::move(environment)) {
    // Loaded before any check can run, so the first evaluate() already knows the skipped version.
    loadSkipVersion();
}

UpdateManager::~UpdateManager() = default;

QNetworkAccessManager& UpdateManager::network() {
    // Made at the first download; checks go through CacheNet and do not need it.
    if (!network_) network_ = std::make_unique<QNetworkAccessManager>();
    return *network_;
}

void UpdateManager::checkForUpdates(bool showDialog, CheckOrigin origin) {
    // A running download or installation is never overtaken by a check.
    if (state_ == State::downloading || state_ == State::installing) return;
    // Each check takes a new number, and its callbacks compare theirs with the current one. If
    // check 4 is still waiting when check 5 starts, the answer to 4 finds 5 and is dropped.
    const quint64 generation = ++checkGeneration_;
    setState(State::checking);

    const QString site = environment_.site ? environment_.site().trimmed() : QString();
    if (site.isEmpty()) {
        // Posted rather than called, so the caller returns with the state at `checking` and the
        // failure follows on a later turn, as it does for a fetch. The last argument rules out a
        // retry, which could not change the configuration.
        MainQueue::async(this, [this, generation] {
            if (generation == checkGeneration_)
                failCheck(localized("vantaloop.update.error.not_configured"), false, false);
        });
        return;
    }
    // An Ed25519 public key has exactly 32 bytes. Without one no signature could be verified, so
    // nothing is fetched.
    if (environment_.publicKey.size() != 32) {
        MainQueue::async(this, [this, generation] {
            if (generation == checkGeneration_)
                failCheck(localized("vantaloop.update.error.no_public_key"), false, false);
        });
        return;
    }
    // One trailing slash is cut, so both spellings of the site give the same address. The
    // comparison with the stored manifest's address below relies on that too.
    const QString url =
        (site.endsWith('/') ? site.chopped(1) : site) + QStringLiteral("/vantaloop/update.json");
    const double now = Clock::shared().now();
    // Just the daily check may reuse the stored pair, and only for the same address and for less
    // than an hour: at 3599 seconds it is reused, at 3600 it is fetched anew. Other checks go to
    // the network. The pair is copied into the callback and is verified again in evaluate().
    if (origin == CheckOrigin::daily && signedManifest_ && signedManifest_->url == url &&
        now - signedManifest_->fetchedAt < manifestMaxAgeSeconds) {
        MainQueue::async(this, [this, generation, showDialog, pair = *signedManifest_] {
            if (generation == checkGeneration_) evaluate(showDialog, pair.manifest, pair.signature);
        });
        return;
    }
    // The fetch may outlast the manager, so the callback holds a guarded pointer and tests it
    // before anything else.
    QPointer<UpdateManager> self(this);
    // Both halves are fetched anew together: cached apart, a republished manifest could meet
    // the signature of the one before it and fail until the cache ran out.
    CacheNet::shared().fetch(url, true, 1, [self, generation, showDialog, url](const FetchResult& result) {
        if (!self || generation != self->checkGeneration_) return;
        if (!result.ok()) {
            self->failFetch(*result.failure);
            return;
        }
        self->fetchSignature(generation, showDialog, url, result.data);
    });
}

void UpdateManager::failFetch(const FetchFailure& failure) {
    if (failure.kind == FetchFailure::Kind::invalidURL)
        failCheck(localized("vantaloop.update.error.invalid_config_url"));
    else if (failure.kind == FetchFailure::Kind::networkError)
        failCheck(localized("vantaloop.update.error.check_failed"));
    else
        failCheck(withDetail("vantaloop.update.error.check_failed_detail", failure.description));
}

// Second half of the fetch. The manifest's bytes travel along in the callback unread, because
// their signature is not here yet.
void UpdateManager::fetchSignature(quint64 generation, bool showDialog, const QString& manifestUrl,
                                   const QByteArray& manifest) {
    QPointer<UpdateManager> self(this);
    CacheNet::shared().fetch(
        manifestUrl + QStringLiteral(".sig"), true, 1,
        [self, generation, showDialog, manifest, manifestUrl](const FetchResult& result) {
            if (!self || generation != self->checkGeneration_) return;
            // A signature that could not be fetched says nothing about the manifest.
            if (!result.ok()) {
                self->failFetch(*result.failure);
                return;
            }
            // A pair is stored for reuse only if it verifies. One that does not still goes to
            // evaluate(), which reports it, and the next check fetches both parts again.
            if (update::verifyEd25519(self->environment_.publicKey, manifest, result.data))
                self->signedManifest_ =
                    SignedManifest{manifestUrl, manifest, result.data, Clock::shared().now()};
            self->evaluate(showDialog, manifest, result.data);
        });
}

void UpdateManager::evaluate(bool showDialog, const QByteArray& manifestBytes, const QByteArray& signature) {
    // Nothing in the manifest is read before its signature is known to be good.
    if (!update::verifyEd25519(environment_.publicKey, manifestBytes, signature)) {
        failCheck(localized("vantaloop.update.error.bad_signature"));
        return;
    }
    update::ManifestParse parse = update::parseManifest(manifestBytes);
    // Bytes that are not JSON are reported with the parser's description; JSON of the wrong shape
    // gets a fixed text.
    if (parse.failure == update::ManifestParse::Failure::notJson) {
        failCheck(withDetail("vantaloop.update.error.check_failed_detail", parse.description));
        return;
    }
    if (!parse.manifest) {
        failCheck(update::invalidStructureText);
        return;
    }
    UpdateManifest manifest = std::move(*parse.manifest);
    // The signed bytes stay with the manifest, so verifyDownloaded() can check the signature once
    // more before it accepts the archive.
    manifest.signedBytes = manifestBytes;
    manifest.signature = signature;

    if (!update::releaseRunsOn(manifest.osID, manifest.minOSVersion,
                               {environment_.systemId, environment_.systemVersion})) {
        // The second argument also withdraws an offer found by an earlier check.
        failCheck(localized("vantaloop.update.error.system_version_too_low"), true);
        return;
    }
    // After "restart later" the installed version is newer than the running one: a release
    // is offered only when it is newer than both.
    const bool newer = update::isNewerVersion(manifest.version, installedVersion());
    // The skip rule compares the texts as written: skipping "2.0" does not hide "2.0.0".
    const bool skipped = skipVersion_ && *skipVersion_ == manifest.version;
    // With 1.4 running and 1.5 installed and waiting, a release 1.5 is not newer than
    // installedVersion() and ends here. Skipped releases get the same empty result, which the
    // dialog shows as up to date.
    if (!newer || skipped) {
        updateCheckResult_ = UpdateCheckResult{};
        updateAvailable_.reset();
        setState(State::idle);
        return;
    }
    // The result takes a copy before the manifest is moved away on the next line. Both are in
    // place before setState(), because its listeners read them during the signal.
    updateCheckResult_ = UpdateCheckResult{true, manifest, std::nullopt};
    updateAvailable_ = std::move(manifest);
    setState(State::idle);
    if (showDialog && environment_.showDialog) environment_.showDialog();
}

// Has to run at program start, before any download, since it empties the download folder without
// looking at what is in use. The worker gets copies of the paths and does not touch the manager.
void UpdateManager::removeLeftovers() {
    const update::InstallLayout layout = environment_.installLayout;
    const QString downloads =
        environment_.cacheFolder.isEmpty() ? QString() : environment_.cacheFolder + "/updates";
    // Nothing is downloading or installing yet, so every file in there is a leftover.
    desktopworkers::startWriting([layout, downloads] {
        update::removeLeftovers(layout);
        if (downloads.isEmpty()) return;
        for (const QFileInfo& file : QDir(downloads).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(file.absoluteFilePath());
    });
}

void UpdateManager::failCheck(const QString& text, bool clearAvailable, bool canRetry) {
    // The text is kept in the result as well as in the state: the dialog chooses its error page by
    // the result.
    updateCheckResult_ = UpdateCheckResult{false, std::nullopt, text, canRetry};
    if (clearAvailable) updateAvailable_.reset();
    setState(State::error, 0, text);
}

void UpdateManager::downloadUpdate(const UpdateManifest& manifest) {
    // One update at a time. From here on the state is `downloading`, so each refusal below shows
    // as a change from that to `error`, and it comes before anything is fetched.
    if (state_ == State::downloading || state_ == State::installing) return;
    ++checkGeneration_; // a check still under way no longer publishes
    lastProgress_ = 0;
    setState(State::downloading, 0);

    const QUrl url(manifest.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
        failDownload("vantaloop.update.error.invalid_download_url");
        return;
    }
    // Only strict versions reach here, so the name cannot leave the folder.
    if (!update::isStrictVersion(manifest.version)) {
        failDownload("vantaloop.update.error.invalid_download_url");
        return;
    }
    // Refused before anything is downloaded: an install folder this user cannot write.
    if (!environment_.install)
        if (const auto failure =
                update::checkInstallable(environment_.installLayout, environment_.runningExecutable)) {
            failDownload(failure->key, failure->detail, failure->more);
            return;
        }
    const QString folder = environment_.cacheFolder + QStringLiteral("/updates");
    if (environment_.cacheFolder.isEmpty() || !QDir().mkpath(folder)) {
        failDownload("vantaloop.update.error.download_failed", folder);
        return;
    }
    const qint64 available = QStorageInfo(folder).bytesAvailable();
    // Qt reports a negative number when it cannot tell the free space; the download then goes
    // ahead and a full disk shows at the write. With a 300 MB archive and 120 MB free, the message
    // names the missing 180 MB.
    if (available >= 0 && available < manifest.size) {
        failDownload("vantaloop.update.error.disk_full",
                     QLocale().formattedDataSize(manifest.size - available), folder);
        return;
    }
    // The folder has to be emptied before the download starts: ArchiveDownload refuses to open a
    // file that exists, so a leftover of the same version would make every new attempt fail.
    const QString path =
        folder + '/' + AppIdentity::appName() + '-' + manifest.version + QStringLiteral(".tar.xz");
    // This folder holds only our own downloads: what another version left there goes too.
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(file.absoluteFilePath());

    download_ = std::make_unique<update::ArchiveDownload>(
        network(), url, manifest.size, path, environment_.prepareRequest, environment_.downloadStallSeconds);
    connect(download_.get(), &update::ArchiveDownload::progress, this, [this](double fraction) {
        // Small steps are held back, as each published one rebuilds the dialog's page.
        // `lastProgress_` keeps the last published value, so they add up until the threshold is
        // reached.
        if (std::abs(fraction - lastProgress_) < progressThreshold) return;
        lastProgress_ = fraction;
        setState(State::downloading, fraction);
    });
    connect(download_.get(), &update::ArchiveDownload::finished, this,
            [this, path, manifest](const update::ArchiveDownload::Failure& failure) {
                // The download object may not be destroyed inside its own signal.
                if (download_) download_.release()->deleteLater();
                // The pointer was released above, so a new download can be set up as soon as this
                // failure is shown.
                if (!failure.key.isEmpty()) {
                    failDownload(failure.key, failure.description, failure.more);
                    return;
                }
                verifyDownloaded(path, manifest);
            });
    // Comes after both connections, because start() itself emits finished when the file cannot be
    // created.
    download_->start();
}

// The worker receives copies of the key, path and manifest. `self` is tested after the return to
// the main thread, where the manager lives, and not used before.
void UpdateManager::verifyDownloaded(const QString& path, const UpdateManifest& manifest) {
    const QByteArray key = environment_.publicKey;
    QPointer<UpdateManager> self(this);
    // Hashing a large archive is file work: it runs off the main thread.
    QThreadPool::globalInstance()->start([self, path, manifest, key] {
        std::optional<QString> failure;
        // The signature comes first: the size and hash used in the other branch are worth
        // something only if the manifest that states them is genuine.
        if (!update::verifyEd25519(key, manifest.signedBytes, manifest.signature))
            failure = QStringLiteral("vantaloop.update.error.bad_signature");
        else
            failure = update::verifyArchive(path, manifest.size, manifest.sha256);
        MainQueue::async([self, path, manifest, failure] {
            if (!self) return;
            if (failure) {
                QFile::remove(path);
                self->failDownload(*failure);
                return;
            }
            self->setState(State::installing);
            if (self->environment_.install)
                self->environment_.install(path, manifest);
            else
                self->installVerified(path, manifest);
        });
    });
}

// Takes an archive that has passed verifyDownloaded(). The paths are read from the environment
// here, on the main thread, and copied to the worker.
void UpdateManager::installVerified(const QString& archive, const UpdateManifest& manifest) {
    const update::InstallLayout layout = environment_.installLayout;
    const QString runningExecutable = environment_.runningExecutable;
    const QString running = layout.versionHolding(runningExecutable);
    const QString version = manifest.version;
    QPointer<UpdateManager> self(this);
    // Unpacking is file work: off the main thread, like the verification before it.
    desktopworkers::startWriting([self, archive, layout, runningExecutable, running, version] {
        // Tested a second time, as the folder may have changed while the download ran. Old
        // versions are removed only after a successful install, and the running one is named so
        // that it can be spared.
        std::optional<update::InstallFailure> failure = update::checkInstallable(layout, runningExecutable);
        if (!failure) failure = update::installArchive(archive, version, layout);
        if (!failure) update::removeOldVersions(layout, running);
        QFile::remove(archive); // our own download, installed or not
        MainQueue::async([self, failure, layout, version, executable = layout.executable(version)] {
            if (!self) return;
            if (failure) {
                self->installFinished(withDetail(failure->key, failure->detail, failure->more));
                return;
            }
            // This path goes through "current" and carries no version number, so it need not
            // change with each installation.
            if (self->environment_.followInstall)
                self->environment_.followInstall(layout.root + QStringLiteral("/current/bin/") +
                                                 layout.executableName);
            // A restart for any other reason (a new language) starts the installed version too.
            AppManager::setRestartExecutable(executable);
            // Comes before the `installed` callback, so the pending restart is already recorded
            // when the user is asked about it.
            self->installFinished({}, {executable, version});
            if (self->environment_.installed) self->environment_.installed(executable);
        });
    });
}

// Takes the newest of the running version, the current one and the one on trial. With 1.4 running
// and current and 1.5 on trial, the answer is 1.5. Without an install root, just the running
// version counts.
QString UpdateManager::installedVersion() const {
    const update::InstallLayout& layout = environment_.installLayout;
    QString newest = environment_.appVersion;
    if (layout.root.isEmpty()) return newest;
    for (const QString& installed : {layout.currentVersion(), layout.trialVersion()})
        if (update::isNewerVersion(installed, newest)) newest = installed;
    return newest;
}

void UpdateManager::restartNow(const QString& executable) {
    // `handover_` stays set until handoverFinished() releases it, so a second click in the dialog
    // or a posted start in the meantime has no effect.
    if (handover_) return; // one restart at a time
    const QString version = environment_.installLayout.versionHolding(executable);
    handover_ = std::make_unique<HandoverServer>(
        executable, [] { AppManager::releaseForRelaunch(); }, environment_.handoverProcess,
        environment_.handoverTimeoutSeconds);
    connect(handover_.get(), &HandoverServer::finished, this,
            [this, version](HandoverServer::Outcome outcome) { handoverFinished(outcome, version); });
    handover_->start();
}

// Settles what a version on trial means for this start. If it is the running one, it has proved
// itself and is confirmed; if it is another and newer, it gets its chance through a handover. With
// none on trial, nothing is done.
void UpdateManager::settleTrialAtStart(bool afterRollBack) {
    const update::InstallLayout& layout = environment_.installLayout;
    if (layout.root.isEmpty()) return;
    const QString trial = layout.trialVersion();
    if (trial.isEmpty()) return;
    const QString running = layout.versionHolding(environment_.runningExecutable);
    if (trial == running) {
        // Started and claimed the desktop: from now on "current", and so login, starts it.
        if (update::confirmTrial(layout, trial))
            Debug::log("Version " + trial + " started well; it is current now");
        else
            Debug::log("Version " + trial + " started well, but " + layout.root +
                       "/current could not be switched");
        return;
    }
    // A copy started after a failed handover must not try again, or the two could go on restarting
    // in turn. A trial that is not newer than the running version is left alone.
    if (afterRollBack || !update::isNewerVersion(trial, environment_.appVersion)) return;
    Debug::log("Version " + trial + " has not started yet; handing over to it");
    const QString executable = layout.executable(trial);
    MainQueue::async(this, [this, executable] { restartNow(executable); });
}

void UpdateManager::handoverFinished(HandoverServer::Outcome outcome, const QString& failedVersion) {
    // The server may not be destroyed inside its own signal.
    if (handover_) handover_.release()->deleteLater();
    // The new version is running, so this process ends. The other outcomes mean that this version
    // has to carry on.
    if (outcome == HandoverServer::Outcome::up) {
        AppManager::terminate();
        return;
    }
    const update::InstallLayout& layout = environment_.installLayout;
    // Only a version on trial is set aside; a restart of a version that ran well (a new
    // language) that failed leaves the install as it is.
    const bool onTrial = !failedVersion.isEmpty() && layout.trialVersion() == failedVersion;
    if (onTrial && !update::endTrial(layout, failedVersion))
        Debug::log("Version " + failedVersion + " did not start and could not be set aside: " + layout.root +
                   "/trial stays");
    Debug::log("Version " + (failedVersion.isEmpty() ? environment_.runningExecutable : failedVersion) +
               " did not start; " + environment_.appVersion + " keeps running");
    if (onTrial) {
        // The failed version no longer waits for a restart, and no other restart starts it.
        pendingRestart_ = {};
        AppManager::setRestartExecutable({});
    }
    if (outcome == HandoverServer::Outcome::failedAfterRelease && environment_.relaunchSelf) {
        // This copy gave up its grabs already: a fresh start of it takes them back.
        environment_.relaunchSelf(onTrial ? QStringList{rolledBackArgument, failedVersion} : QStringList{});
        return;
    }
    // This copy still works normally and shows the failure itself. A failed restart outside a
    // trial is just logged.
    if (onTrial) reportRolledBack(failedVersion);
}

void UpdateManager::reportRolledBack(const QString& failedVersion) {
    // Told as it is on disk: a version still on trial was not set aside.
    const update::InstallLayout& layout = environment_.installLayout;
    const bool stillOnTrial = !layout.root.isEmpty() && layout.trialVersion() == failedVersion;
    const QString text = stillOnTrial ? localized("vantaloop.update.error.roll_back_failed")
                                            .arg(failedVersion, layout.root + QStringLiteral("/trial"),
                                                 environment_.appVersion)
                                      : localized("vantaloop.update.error.new_version_failed")
                                            .arg(failedVersion, environment_.appVersion);
    // The last two flags allow a retry and mark a failed update, which makes the dialog choose the
    // title for that instead of the one for a failed check.
    updateCheckResult_ = UpdateCheckResult{false, std::nullopt, text, true, true};
    updateAvailable_.reset();
    setState(State::error, 0, text);
    if (environment_.showDialog) environment_.showDialog();
}

// An empty error text means success, and then `installed` must name the new executable, as the
// dialog takes a non-empty path for a waiting restart.
void UpdateManager::installFinished(const QString& errorText, const PendingRestart& installed) {
    if (errorText.isEmpty()) {
        pendingRestart_ = installed;
        // The installed version is the newest now: the dialog no longer offers it (after
        // "restart later" its installation would only fail).
        updateCheckResult_ = UpdateCheckResult{};
        updateAvailable_.reset();
        setState(State::idle);
        return;
    }
    // The check result is left as it was, so the dialog stays on the offer and shows the text
    // below it.
    setState(State::error, 0, errorText);
}

void UpdateManager::failDownload(const QString& key, const QString& description, const QString& more) {
    // Changes the state alone. The offer remains in the check result, so the user can start the
    // download again without another check.
    setState(State::error, 0, withDetail(key, description, more));
}

void UpdateManager::setState(State state, double progress, const QString& errorText) {
    // All three values are set before the signal, because listeners read them back while it is
    // delivered. It is sent even if the state is the same, which is how download progress reaches
    // the dialog.
    state_ = state;
    progress_ = progress;
    errorText_ = errorText;
    emit stateChanged();
}

// Stored for later starts too, and an empty value removes the entry. The present offer is not
// withdrawn and no signal is sent; the next evaluate() applies the choice.
void UpdateManager::setSkipVersion(const std::optional<QString>& version) {
    skipVersion_ = version;
    if (version)
        SettingsStore::shared().setValue(skipVersionKey, *version);
    else
        SettingsStore::shared().remove(skipVersionKey);
}

void UpdateManager::loadSkipVersion() {
    skipVersion_ = SettingsStore::shared().stringValue(skipVersionKey);
}

} // namespace vl
