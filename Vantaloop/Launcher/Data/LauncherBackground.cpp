#include "Launcher/Data/LauncherBackground.h"

#include "Base/AppIdentity.h"
#include "Base/DesktopWorkers.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/CappedImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QScreen>
#include <QThreadPool>

#include <vector>

namespace vl {

namespace {

// The one-picture cache and the loads waiting for a worker; main thread only.
struct BackgroundCache {
    QImage image;
    bool read = false;      // the stored file was read, picture or not: it is not read again
    quint64 generation = 0; // moves on every save and removal: a load begun before is stale
    bool loading = false;
    struct Waiter {
        QPointer<QObject> context;
        std::function<void(const BackgroundPicture&)> done;
    };
    std::vector<Waiter> waiters;
};

BackgroundCache& backgroundCache() {
    static BackgroundCache cache;
    return cache;
}

BackgroundError noPlace() {
    return {QStringLiteral("ImageBackground"), 1, QStringLiteral("Cannot determine background file URL")};
}

BackgroundError fileError(const QString& message) {
    return {QStringLiteral("File"), 0, message};
}

QString tooLargeMessage() {
    return localized("launcher.background.too_large");
}

void adoptBackground(const QImage& image) {
    BackgroundCache& cache = backgroundCache();
    cache.image = image;
    cache.read = true;
    ++cache.generation;
}

void startBackgroundLoad() {
    backgroundCache().loading = true;
    QThreadPool::globalInstance()->start(
        [generation = backgroundCache().generation, cover = launcherBackgroundDrawnSize()] {
            BackgroundPicture read = readLauncherBackgroundFile(launcherBackgroundImagePath(), cover);
            MainQueue::async([generation, read = std::move(read)] {
                BackgroundCache& cache = backgroundCache();
                cache.loading = false;
                BackgroundPicture picture = read;
                if (generation != cache.generation) {
                    // Saved or removed meanwhile: what was read is no longer the background.
                    if (!cache.read) return startBackgroundLoad();
                    picture = {cache.image, {}};
                } else {
                    cache.image = picture.image;
                    cache.read = true;
                }
                for (BackgroundCache::Waiter& waiter : std::exchange(cache.waiters, {}))
                    if (waiter.context) waiter.done(picture);
            });
        });
}

} // namespace

QString launcherBackgroundImagePath() {
    // Only the name: the folder is made where the picture is written, on a worker.
    const QString folder = AppIdentity::dataFolder();
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/Launcher.bg");
}

QSize launcherBackgroundDrawnSize() {
    QSize largest;
    for (const QScreen* screen : QGuiApplication::screens())
        largest = largest.expandedTo(screen->availableGeometry().size());
    return largest;
}

BackgroundPicture readLauncherBackgroundFile(const QString& path, QSize cover) {
    if (path.isEmpty()) return {};
    const cappedimage::Result result = cappedimage::decodeFile(path, cover);
    if (result.outcome == cappedimage::Outcome::tooLarge) return {{}, tooLargeMessage()};
    return {result.image, {}};
}

void loadLauncherBackgroundImage(QObject* context, std::function<void(const BackgroundPicture&)> done) {
    BackgroundCache& cache = backgroundCache();
    if (cache.read) {
        done({cache.image, {}});
        return;
    }
    cache.waiters.push_back({context, std::move(done)});
    if (!cache.loading) startBackgroundLoad();
}

QImage cachedLauncherBackgroundImage() {
    return backgroundCache().image;
}

namespace {

// What saving found: an error, or the picture now stored.
struct StoredBackground {
    std::optional<BackgroundError> error;
    QImage image;
};

// The file work of a save, any thread; the picture is kept at the size that covers `cover`.
StoredBackground storeBackgroundFile(const QString& chosenFile, QSize cover) {
    const QString path = launcherBackgroundImagePath();
    if (path.isEmpty()) return {noPlace(), {}};
    const BackgroundError tooLarge{QStringLiteral("ImageBackground"), 3, tooLargeMessage()};
    QFile source(chosenFile);
    if (!source.open(QIODevice::ReadOnly)) return {fileError(source.errorString()), {}};
    if (source.size() > cappedimage::kMaxFileBytes) return {tooLarge, {}};
    const QByteArray bytes = source.readAll();
    source.close();
    cappedimage::Result decoded = cappedimage::decodeBytes(bytes, cappedimage::kAllocationLimitMB, cover);
    if (decoded.outcome == cappedimage::Outcome::tooLarge) return {tooLarge, {}};
    if (decoded.image.isNull())
        return {
            BackgroundError{QStringLiteral("ImageBackground"), 2, localized("launcher.background.not_image")},
            {}};
    // The stored file chosen again: it already is the background.
    if (QFileInfo(chosenFile).canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile target(path);
        if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
            return {fileError(target.errorString()), {}};
    }
    return {std::nullopt, std::move(decoded.image)};
}

} // namespace

std::optional<BackgroundError> saveLauncherBackgroundImage(const QString& chosenFile) {
    StoredBackground stored = storeBackgroundFile(chosenFile, launcherBackgroundDrawnSize());
    if (!stored.error) adoptBackground(stored.image);
    return stored.error;
}

void saveLauncherBackgroundImage(const QString& chosenFile, QObject* context,
                                 std::function<void(const std::optional<BackgroundError>&)> done) {
    QPointer<QObject> owner(context);
    desktopworkers::startWriting(
        [chosenFile, owner, done = std::move(done), cover = launcherBackgroundDrawnSize()] {
            StoredBackground stored = storeBackgroundFile(chosenFile, cover);
            MainQueue::async([owner, done, stored = std::move(stored)] {
                if (!stored.error) adoptBackground(stored.image);
                if (owner) done(stored.error);
            });
        });
}

namespace {

// What a removal found: an error, and whether the file is gone (also when it was gone before
// and the removal failed for want of it).
struct RemovedBackground {
    std::optional<BackgroundError> error;
    bool gone = false;
};

// The file work of a removal, any thread.
RemovedBackground removeBackgroundFile() {
    blockingwork::note();
    const QString path = launcherBackgroundImagePath();
    if (path.isEmpty()) return {noPlace(), false};
    QFile file(path);
    if (!file.remove()) return {fileError(file.errorString()), !file.exists()};
    return {std::nullopt, true};
}

// A picture whose file is gone is no longer the background, whether or not the removal did it.
void forgetBackgroundIfGone(const RemovedBackground& removed) {
    if (!removed.gone) return;
    BackgroundCache& cache = backgroundCache();
    cache.image = QImage();
    cache.read = false;
    ++cache.generation;
}

} // namespace

std::optional<BackgroundError> removeLauncherBackgroundImage() {
    const RemovedBackground removed = removeBackgroundFile();
    forgetBackgroundIfGone(removed);
    return removed.error;
}

void removeLauncherBackgroundImage(QObject* context,
                                   std::function<void(const std::optional<BackgroundError>&)> done) {
    QPointer<QObject> owner(context);
    desktopworkers::startWriting([owner, done = std::move(done)] {
        RemovedBackground removed = removeBackgroundFile();
        MainQueue::async([owner, done, removed = std::move(removed)] {
            forgetBackgroundIfGone(removed);
            if (owner) done(removed.error);
        });
    });
}

bool launcherBackgroundImageExists() {
    const QString path = launcherBackgroundImagePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace vl
