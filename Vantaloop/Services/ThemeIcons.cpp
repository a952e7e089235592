#include "Services/ThemeIcons.h"

#include "Base/FileNameBytes.h"
#include "Base/MainQueue.h"
#include "Base/WorkerThread.h"
#include "Platform/InstalledApps.h"
#include "Services/ScaledDecode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>
#include <optional>

namespace vl::themeicons {

namespace {

constexpr int kLargestDecodeMB = 64;
constexpr int kLargestIconEdge = 1024;   // pixels
constexpr qint64 kAppListFreshMs = 5000; // a dialog's rows share one read of the installed apps

std::atomic<void (*)()> lockWatcher{nullptr};

// What the worker's lookups depend on, set from other threads.
struct Settings {
    std::mutex mutex;
    QString themeName = QStringLiteral("hicolor");
    std::shared_ptr<const InstalledApps> apps;
    QStringList dataDirs;
};

Settings& settings() {
    static auto& instance = *new Settings; // never destroyed: read until the worker stops
    return instance;
}

QImage fitInto(QImage image, int size) {
    if (image.isNull() || (image.width() == size && image.height() == size)) return image;
    if (std::max(image.width(), image.height()) == size) return image;
    return image.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage loadFile(const QString& path, int size) {
    if (!filenames::status(path).isRegular) return {}; // a FIFO would hold the icon worker for good
    QImageReader reader(path);
    reader.setAllocationLimit(kLargestDecodeMB);
    const QSize original = reader.size();
    const QSize scaled = original.isValid() && !original.isEmpty()
                             ? original.scaled(size, size, Qt::KeepAspectRatio)
                             : QSize();
    return fitInto(scaleddecode::read(reader, scaled), size);
}

// Points Qt's theme lookup at the data folders and the theme, changing only what differs: the
// app does it once on the main thread at start, so the worker then only reads these settings.
// `fixTheme` sets the theme name even where Qt already has it: Qt then treats it as the
// application's choice and no longer replaces it (and drops every loaded icon) when the platform
// reports a theme change on the interface thread, outside our lock.
void applyToQt(const QStringList& dataDirs, const QString& themeName, bool fixTheme) {
    const auto lock = qtIconLock();
    QStringList themeDirs;
    QStringList pixmapDirs;
    for (const QString& dir : dataDirs) {
        themeDirs << dir + QStringLiteral("/icons");
        pixmapDirs << dir + QStringLiteral("/pixmaps");
    }
    if (QIcon::themeSearchPaths() != themeDirs) QIcon::setThemeSearchPaths(themeDirs);
    if (QIcon::fallbackSearchPaths() != pixmapDirs) QIcon::setFallbackSearchPaths(pixmapDirs);
    if (fixTheme || QIcon::themeName() != themeName) QIcon::setThemeName(themeName);
    if (QIcon::fallbackThemeName() != QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

// The one thread that owns Qt's theme lookups; it lives until the application quits.
class IconWorker {
public:
    static IconWorker& shared() {
        static auto& worker = *new IconWorker; // never destroyed: other workers may still call
        return worker;
    }

    // Runs the task on the worker; false when the worker has stopped (the task never runs).
    bool post(std::function<void()> task) {
        // Qt's icon state must not be used once the application object is being destroyed.
        std::call_once(quitHooks_, [] {
            if (auto* app = QCoreApplication::instance())
                QObject::connect(app, &QCoreApplication::aboutToQuit, [] { shared().stop(); });
            qAddPostRoutine([] { shared().stop(); });
        });
        return thread_.post(std::move(task));
    }

    // Ends the thread before the application object goes; later calls find no icon. A task
    // still busy after the grace period (a large picture being scaled) is left to finish
    // alone, so quitting never waits on it.
    void stop() { thread_.stop(kStopGrace); }

    // Worker thread only.
    QImage lookUp(const QString& name, int size, const QStringList& dataDirs);
    QString iconNameOf(const QString& desktopId);

private:
    IconWorker() = default;

    static constexpr std::chrono::milliseconds kStopGrace{500};

    void configure(const QStringList& dataDirs, const QString& themeName);

    WorkerThread thread_;
    std::once_flag quitHooks_;

    // Worker thread only.
    // Qt makes pixmaps on other threads only where the platform allows it; it refuses here
    // otherwise, and the worker then finds no icons rather than risk it.
    std::optional<bool> pixmapsAllowed_;
    QStringList configuredDirs_;
    QString configuredTheme_;
    bool configured_ = false;
    QHash<QString, QImage> cache_;
    QHash<QString, QString> appIcons_; // desktop-file id -> Icon=
    QElapsedTimer appIconsAge_;
};

void IconWorker::configure(const QStringList& dataDirs, const QString& themeName) {
    if (configured_ && dataDirs == configuredDirs_ && themeName == configuredTheme_) return;
    applyToQt(dataDirs, themeName, false);
    configuredDirs_ = dataDirs;
    configuredTheme_ = themeName;
    configured_ = true;
    cache_.clear();
}

QImage IconWorker::lookUp(const QString& name, int size, const QStringList& dataDirs) {
    if (name.isEmpty() || size <= 0) return {};
    size = std::min(size, kLargestIconEdge); // no caller draws more; a bigger ask is a bad setting
    if (QFileInfo(name).isAbsolute()) return loadFile(name, size);
    if (!pixmapsAllowed_) pixmapsAllowed_ = !QPixmap(1, 1).isNull();
    if (name.contains(QLatin1Char('/')) || !*pixmapsAllowed_) return {};
    QString themeName;
    {
        std::lock_guard lock(settings().mutex);
        themeName = settings().themeName;
    }
    configure(dataDirs, themeName);
    const QString key = name + QLatin1Char('|') + QString::number(size);
    if (auto it = cache_.constFind(key); it != cache_.constEnd()) return *it;
    QImage image;
    {
        const auto lock = qtIconLock();
        QIcon icon = QIcon::fromTheme(name);
        // An engine of our own: the cached icon's engine is shared with the icons the interface
        // thread paints, and painting fills in the engine's files outside the lock.
        icon.detach();
        if (!icon.isNull()) image = icon.pixmap(QSize(size, size), 1.0).toImage();
    }
    image = fitInto(std::move(image), size);
    if (cache_.size() > 2048) cache_.clear();
    cache_.insert(key, image);
    return image;
}

QString IconWorker::iconNameOf(const QString& desktopId) {
    std::shared_ptr<const InstalledApps> apps;
    {
        std::lock_guard lock(settings().mutex);
        apps = settings().apps;
    }
    if (!apps) return {};
    if (!appIconsAge_.isValid() || appIconsAge_.elapsed() > kAppListFreshMs) {
        appIcons_.clear();
        for (const InstalledApp& app : apps->applications())
            appIcons_.insert(app.id, app.iconName);
        appIconsAge_.start();
    }
    return appIcons_.value(desktopId);
}

} // namespace

std::unique_lock<std::recursive_mutex> qtIconLock() {
    static auto& mutex = *new std::recursive_mutex; // never destroyed: Qt's threads may outlive main
    std::unique_lock lock(mutex);
    if (auto* watcher = lockWatcher.load()) watcher();
    return lock;
}

void setQtIconLockWatcher(void (*watcher)()) {
    lockWatcher.store(watcher);
}

void useDesktopTheme() {
    QString name;
    {
        const auto lock = qtIconLock();
        name = QIcon::themeName();
    }
    if (!name.isEmpty()) setThemeName(name);
}

void setThemeName(const QString& name) {
    std::lock_guard lock(settings().mutex);
    settings().themeName = name.isEmpty() ? QStringLiteral("hicolor") : name;
}

void setDesktop(std::shared_ptr<const InstalledApps> apps, QStringList dataDirs) {
    std::lock_guard lock(settings().mutex);
    settings().apps = std::move(apps);
    settings().dataDirs = std::move(dataDirs);
    if (MainQueue::isMainThread() && !settings().dataDirs.isEmpty())
        applyToQt(settings().dataDirs, settings().themeName, true);
}

namespace {
// Runs `lookUp` on the worker and waits for its answer; null when the worker has stopped.
QImage waitForWorker(std::function<QImage(IconWorker&)> lookUp) {
    auto promise = std::make_shared<std::promise<QImage>>();
    auto answer = promise->get_future();
    const bool posted = IconWorker::shared().post(
        [promise, lookUp = std::move(lookUp)] { promise->set_value(lookUp(IconWorker::shared())); });
    if (!posted) return {};
    try {
        return answer.get();
    } catch (const std::future_error&) {
        return {}; // the worker stopped before it came to this one
    }
}

QStringList currentDataDirs() {
    std::lock_guard lock(settings().mutex);
    return settings().dataDirs;
}
} // namespace

QImage load(const QString& nameOrPath, int size, const QStringList& dataDirs) {
    return waitForWorker([nameOrPath, size, dataDirs](IconWorker& worker) {
        return worker.lookUp(nameOrPath, size, dataDirs);
    });
}

QImage loadAppIcon(const QString& desktopId, int size) {
    return waitForWorker([desktopId, size, dataDirs = currentDataDirs()](IconWorker& worker) {
        return worker.lookUp(worker.iconNameOf(desktopId), size, dataDirs);
    });
}

void request(const QString& nameOrPath, int size, QObject* context, std::function<void(QImage)> done) {
    const QStringList dataDirs = currentDataDirs();
    IconWorker::shared().post(
        [nameOrPath, size, dataDirs, context = QPointer<QObject>(context), done = std::move(done)] {
            QImage image = IconWorker::shared().lookUp(nameOrPath, size, dataDirs);
            MainQueue::async(context, [done, image = std::move(image)] { done(image); });
        });
}

void requestAppIcon(const QString& desktopId, int size, QObject* context, std::function<void(QImage)> done) {
    const QStringList dataDirs = currentDataDirs();
    IconWorker::shared().post(
        [desktopId, size, dataDirs, context = QPointer<QObject>(context), done = std::move(done)] {
            IconWorker& worker = IconWorker::shared();
            QImage image = worker.lookUp(worker.iconNameOf(desktopId), size, dataDirs);
            MainQueue::async(context, [done, image = std::move(image)] { done(image); });
        });
}

} // namespace vl::themeicons
