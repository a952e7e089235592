#include "Launcher/Data/LauncherBackground.h"

#include "Base/AppIdentity.h"
#include "Base/Localization.h"
#include "Launcher/Data/IconImages.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

namespace vl {

namespace {

QImage& cachedLauncherBackgroundImage() {
    static QImage image;
    return image;
}

// Set once the stored file was read, picture or not, so it is decoded once and not on every show.
bool& launcherBackgroundImageRead() {
    static bool read = false;
    return read;
}

BackgroundError noPlace() {
    return {QStringLiteral("ImageBackground"), 1, QStringLiteral("Cannot determine background file URL")};
}

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(iconimages::kAllocationLimitMB);
    return reader.read();
}

BackgroundError fileError(const QString& message) {
    return {QStringLiteral("File"), 0, message};
}

} // namespace

QString launcherBackgroundImagePath() {
    const QString folder = AppIdentity::dataFolder();
    if (folder.isEmpty()) return {};
    QDir().mkpath(folder);
    return folder + QStringLiteral("/Launcher.bg");
}

QImage loadLauncherBackgroundImage() {
    QImage& cache = cachedLauncherBackgroundImage();
    if (!cache.isNull() || launcherBackgroundImageRead()) return cache;
    const QString path = launcherBackgroundImagePath();
    if (path.isEmpty()) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    cache = decode(file.readAll());
    launcherBackgroundImageRead() = true;
    return cache;
}

std::optional<BackgroundError> saveLauncherBackgroundImage(const QString& chosenFile) {
    const QString path = launcherBackgroundImagePath();
    if (path.isEmpty()) return noPlace();
    QFile source(chosenFile);
    if (!source.open(QIODevice::ReadOnly)) return fileError(source.errorString());
    const QByteArray bytes = source.readAll();
    source.close();
    const QImage image = decode(bytes);
    if (image.isNull())
        return BackgroundError{QStringLiteral("ImageBackground"), 2,
                               localized("launcher.background.not_image")};
    // The stored file chosen again: it already is the background.
    if (QFileInfo(chosenFile).canonicalFilePath() != QFileInfo(path).canonicalFilePath()) {
        QSaveFile target(path);
        if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
            return fileError(target.errorString());
    }
    cachedLauncherBackgroundImage() = image;
    launcherBackgroundImageRead() = true;
    return std::nullopt;
}

std::optional<BackgroundError> removeLauncherBackgroundImage() {
    const QString path = launcherBackgroundImagePath();
    if (path.isEmpty()) return noPlace();
    QFile file(path);
    if (!file.remove()) return fileError(file.errorString());
    cachedLauncherBackgroundImage() = QImage();
    launcherBackgroundImageRead() = false;
    return std::nullopt;
}

bool launcherBackgroundImageExists() {
    const QString path = launcherBackgroundImagePath();
    return !path.isEmpty() && QFileInfo::exists(path);
}

} // namespace vl
