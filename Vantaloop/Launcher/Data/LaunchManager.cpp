/*
 * Lists installed applications, makes pictures for links, and starts applications or opens paths.
 * All outside effects go through the environment, whose unset parts mostly lead to empty lists,
 * generic pictures or failed results. One shared instance is built on first use or installed
 * explicitly, and both ways pass through the same step that fills in the process functions.
 * Pictures come from a process-wide cache in front of the decoding and theme lookup. Launching
 * reads the entry, tries the session bus where the entry allows it, then runs the command; opening
 * a path reports later, from the opener's exit code.
 */
#include "Launcher/Data/LaunchManager.h"

#include "Base/FileNameBytes.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/IconImages.h"
#include "Launcher/Data/LauncherSettings.h"
#include "Platform/AppServices.h"
#include "Platform/BusActivation.h"
#include "Platform/DesktopEntries.h"
#include "Platform/InstalledApps.h"
#include "Platform/WatchedProcess.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QUrl>

#include <mutex>

#include <unistd.h>

namespace vl {

namespace {

// Guards the slot only while it is read or replaced; work on the returned manager runs without it.
std::mutex sharedMutex;

std::unique_ptr<LaunchManager>& sharedSlot() {
    static std::unique_ptr<LaunchManager> instance;
    return instance;
}

} // namespace

LaunchManager& LaunchManager::shared() {
    std::lock_guard lock(sharedMutex);
    auto& slot = sharedSlot();
    // Used before an environment is installed, the manager has no applications or entries: lists
    // are empty and application icons are generic.
    if (!slot) slot = std::make_unique<LaunchManager>(withProcesses({}));
    return *slot;
}

// Destroys the previous manager, so a reference taken from shared() earlier ends here. Install the
// environment before other code starts to hold one.
void LaunchManager::setSharedEnvironment(Environment environment) {
    std::lock_guard lock(sharedMutex);
    sharedSlot() = std::make_unique<LaunchManager>(withProcesses(std::move(environment)));
}

// Functions the caller has set are kept, which lets a test substitute its own.
LaunchManager::Environment LaunchManager::withProcesses(Environment env) {
    if (!env.startDetached)
        env.startDetached = [](const QString& program, const QStringList& args) {
            return ProcessLauncher::shared().startDetached(program, args);
        };
    if (!env.startWatched) env.startWatched = startWatchedProcess;
    return env;
}

// Empty without entries; then no entry counts as installed and theme lookups get no folders to
// search.
QStringList LaunchManager::dataDirs() const {
    return env_.entries ? env_.entries->dataDirs() : QStringList();
}

LaunchManager::LaunchManager(Environment environment) : env_(std::move(environment)) {}

QStringList LaunchManager::applicationPaths() const {
    QStringList paths;
    if (!env_.apps) return paths;
    for (const InstalledApp& app : env_.apps->applications())
        paths << app.desktopPath;
    // The folder handler is listed even when its entry is meant for another desktop; one that
    // asks not to be shown at all is not.
    if (auto fileManager = env_.apps->defaultApplication(QStringLiteral("inode/directory")))
        if (!fileManager->noDisplay && !fileManager->desktopPath.isEmpty() &&
            !paths.contains(fileManager->desktopPath))
            paths << fileManager->desktopPath;
    return paths;
}

void LaunchManager::findApplications(QObject* context, std::function<void(QStringList)> completion) const {
    // The context is tracked weakly and tested inside the queued call, on the main thread, not on
    // the worker. Testing it earlier would leave time for it to go away before the completion
    // runs.
    QPointer<QObject> guard(context);
    // The worker holds its own copy of the environment, so it may outlive this object.
    QThreadPool::globalInstance()->start([scanner = *this, guard, completion = std::move(completion)] {
        QStringList paths = scanner.applicationPaths();
        MainQueue::async([guard, completion, paths = std::move(paths)] {
            if (guard && completion) completion(paths);
        });
    });
}

QString LaunchManager::displayName(const QString& desktopPath) const {
    blockingwork::note();
    if (const auto entry = env_.entries ? env_.entries->read(desktopPath) : std::nullopt;
        entry && !entry->name.isEmpty())
        return entry->name;
    QString name = QFileInfo(desktopPath).fileName();
    // Eight is the length of ".desktop": "editor.desktop" gives "editor".
    if (name.endsWith(QLatin1String(".desktop"))) name.chop(8);
    return name;
}

QImage LaunchManager::resizeIcon(const QString& path) const {
    return iconimages::loadScaled(path, readLinkIconSize());
}

QImage LaunchManager::workspaceIcon(const QString& path) const {
    return iconimages::mimeIcon(path, readLinkIconSize(), dataDirs());
}

QImage LaunchManager::thumbnail(const QString& path) const {
    blockingwork::note();
    // The cache names a thumbnail by the MD5 of the file's URI in hex, so the path must be
    // absolute and encoded the same way as by the program that stored it.
    const QByteArray uri = filenames::fileUrl(QFileInfo(path).absoluteFilePath());
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    // Largest first, so that the picture is scaled down rather than up where there is a choice.
    // The first file that exists decides, even if it turns out not to decode.
    for (const char* size : {"x-large", "large", "normal"}) {
        const QString file = cache + QStringLiteral("/thumbnails/") + QLatin1String(size) + QLatin1Char('/') +
                             hash + QStringLiteral(".png");
        if (QFileInfo::exists(file)) return iconimages::loadScaled(file, readLinkIconSize());
    }
    return {};
}

QImage LaunchManager::iconForFile(const QString& path, LinkType type) const {
    if (type == LinkType::web) return {};
    blockingwork::note();
    // Never destroyed: workers may still read it while the process exits.
    static auto& mutex = *new std::mutex;
    static auto& cache = *new QHash<QString, QImage>;
    const auto modified = filenames::status(path).modified;
    // Holds what the picture depends on, so a changed file or setting misses the cache instead of
    // showing the old picture. The path comes last because it may itself contain the separator. A
    // file without a known time gets 0.
    const QString key = QString::number(rawValue(type)) + QLatin1Char('|') +
                        QString::number(readLinkIconSize()) + QLatin1Char('|') +
                        QString::number(modified ? modified->toMSecsSinceEpoch() : 0) + QLatin1Char('|') +
                        QString::number(readLinkThumbnails()) + QLatin1Char('|') + path;
    {
        // The lock is released before the picture is made, so a slow decode does not hold up other
        // workers. Two of them may make the same picture at once; the later insert just replaces
        // the earlier one.
        std::lock_guard lock(mutex);
        if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    }
    QImage image = uncachedIconForFile(path, type);
    std::lock_guard lock(mutex);
    // Entries under outdated keys are not removed one by one; they go when the whole cache is
    // dropped. It holds at most 20001 pictures.
    if (cache.size() > 20000) cache.clear();
    cache.insert(key, image);
    return image;
}

QImage LaunchManager::uncachedIconForFile(const QString& path, LinkType type) const {
    const double size = readLinkIconSize();
    switch (type) {
    case LinkType::application: {
        const auto entry = env_.entries ? env_.entries->read(path) : std::nullopt;
        // A missing entry, an empty icon name and an icon not found all give a null image here and
        // end in the generic picture.
        QImage icon = entry ? iconimages::themeIcon(entry->iconName, size, dataDirs()) : QImage();
        return icon.isNull() ? iconimages::genericApplicationIcon(size) : icon;
    }
    case LinkType::folder:
        return workspaceIcon(path);
    case LinkType::file:
        // Decoding is the test for being an image: whatever does not decode falls through to its
        // MIME icon.
        if (readLinkThumbnails())
            if (QImage image = resizeIcon(path); !image.isNull()) return image;
        return workspaceIcon(path);
    case LinkType::web:
        break;
    }
    return {};
}

bool LaunchManager::isInstalledEntry(const QString& desktopPath) const {
    // Both sides are resolved through symbolic links, so a link placed in an applications folder
    // is judged by where its target lies. A file that does not exist has no canonical path and is
    // refused.
    const QString canonical = QFileInfo(desktopPath).canonicalFilePath();
    if (canonical.isEmpty()) return false;
    for (const QString& dir : dataDirs()) {
        const QString apps = QFileInfo(dir + QStringLiteral("/applications")).canonicalFilePath();
        // The added slash stops a sibling folder from matching: /usr/share/applications-old does
        // not lie in /usr/share/applications.
        if (!apps.isEmpty() && canonical.startsWith(apps + QLatin1Char('/'))) return true;
    }
    return false;
}

QStringList LaunchManager::launchArguments(const QString& desktopPath) const {
    return argumentsOf(env_.entries ? env_.entries->read(desktopPath) : std::nullopt);
}

QStringList LaunchManager::argumentsOf(const std::optional<DesktopEntryInfo>& entry) const {
    if (!entry || entry->arguments.isEmpty()) return {};
    if (entry->terminal) {
        const QStringList terminal =
            env_.terminal ? env_.terminal()
                          : QStringList{QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")};
        // With the default terminal, a command "top" becomes x-terminal-emulator -e top. An empty
        // terminal list gives no arguments at all, which the launch reports as a failure.
        return terminal.isEmpty() ? QStringList() : terminal + entry->arguments;
    }
    return entry->arguments;
}

LaunchResult LaunchManager::launchApplication(const QString& desktopPath) const {
    if (filenames::refusedForNul(desktopPath, QStringLiteral("an application to start")))
        return {false, QStringLiteral("Application file does not exist")};
    const QFileInfo info(desktopPath);
    if (!info.exists()) return {false, QStringLiteral("Application file does not exist")};
    // The desktop's trusted-launcher rule: an entry from elsewhere must be the user's own and executable.
    if (!isInstalledEntry(desktopPath) && (info.ownerId() != ::getuid() || !info.isExecutable()))
        return {false, localized("launcher.launch.untrusted")};
    const auto entry = env_.entries ? env_.entries->read(desktopPath) : std::nullopt;
    // Worked out before the bus is tried because the fallback needs its own copy. Emptiness is
    // checked only after the bus, so an entry without a command can still be activated.
    QStringList args = argumentsOf(entry);
    if (entry && entry->dbusActivatable && env_.busActivation) {
        // May run after this method has returned, so it captures copies and nothing of this
        // object. Its outcome is not reported.
        auto startExec = [start = env_.startDetached, args] {
            if (!args.isEmpty() && start) start(args.first(), args.mid(1));
        };
        // Success here means that the bus took the call, not that the application is already up.
        if (env_.busActivation->activate(entry->desktopId, {}, startExec)) return {true, std::nullopt};
    }
    if (args.isEmpty()) return {false, QStringLiteral("Failed to launch: the entry has no usable Exec line")};
    // Takes the program off the list, leaving only its arguments for the start.
    const QString program = args.takeFirst();
    if (!env_.startDetached || !env_.startDetached(program, args))
        return {false, QStringLiteral("Failed to launch: %1 could not be started").arg(program)};
    return {true, std::nullopt};
}

void LaunchManager::openPath(const QString& path, LinkType type,
                             std::function<void(LaunchResult)> completion) const {
    const LaunchResult failed{false, type == LinkType::folder ? QStringLiteral("Unable to open folder")
                                                              : QStringLiteral("Unable to open file")};
    // Only exit code 0 is success. The failure text is chosen beforehand, so the callback needs
    // nothing from this object when the opener ends. The -1 used below for an opener that never
    // started takes the same failure path.
    auto finish = [completion = std::move(completion), failed](int code) {
        if (completion) completion(code == 0 ? LaunchResult{true, std::nullopt} : failed);
    };
    // The opener would be handed the path up to its NUL: another file.
    if (filenames::refusedForNul(path, QStringLiteral("a path to open")) || !env_.startWatched ||
        !env_.startWatched(env_.opener, {path}, finish))
        MainQueue::async([finish] { finish(-1); }); // never called back before returning
}

} // namespace vl
