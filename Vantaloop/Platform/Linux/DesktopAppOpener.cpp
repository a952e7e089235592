#include "Platform/Linux/DesktopAppOpener.h"

#include "Platform/AppServices.h"
#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/TerminalCommand.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace vl {

namespace {
const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");
const QString newWindowAction = QStringLiteral("new-window");
} // namespace

DesktopAppOpener::DesktopAppOpener(std::shared_ptr<const InstalledApps> apps,
                                   std::shared_ptr<BusActivation> busActivation,
                                   std::optional<QDBusConnection> fileManagerBus,
                                   std::optional<TerminalChoice> terminal)
    : apps_(std::move(apps)), busActivation_(std::move(busActivation)),
      fileManagerBus_(std::move(fileManagerBus)), terminal_(std::move(terminal)) {}

std::optional<InstalledApp> DesktopAppOpener::find(const QString& appId) const {
    if (!apps_ || !isValidAppId(appId)) return std::nullopt;
    for (const InstalledApp& app : apps_->applications())
        if (app.id == appId) return app;
    return std::nullopt;
}

bool DesktopAppOpener::isInstalled(const QString& appId) {
    return find(appId).has_value();
}

bool DesktopAppOpener::start(const std::optional<QStringList>& arguments) {
    if (!arguments || arguments->isEmpty()) return false;
    return ProcessLauncher::shared().startDetached(arguments->first(), arguments->mid(1));
}

bool DesktopAppOpener::launch(const QString& appId, const QStringList& paths) {
    const auto app = find(appId);
    if (!app) return false;
    const auto entry = DesktopEntry::fromFile(app->desktopPath, {});
    if (!entry) return false;
    auto commands = entry->execCommands(paths, app->desktopPath).value_or(QList<QStringList>());
    // A program for the terminal runs inside the desktop's terminal emulator; without one it
    // cannot run at all.
    if (entry->boolean(QStringLiteral("Terminal"))) {
        const QStringList terminal = terminal_ ? terminalPrefix(*terminal_) : terminalPrefix();
        if (terminal.isEmpty()) return false;
        for (QStringList& command : commands)
            command = terminal + command;
    }
    // A program that takes one file at a time runs once per path; the launch counts when any ran.
    auto startAll = [commands] {
        bool started = false;
        for (const QStringList& command : commands)
            started = start(command) || started;
        return started;
    };
    if (busActivation_ && entry->boolean(QStringLiteral("DBusActivatable"))) {
        QStringList uris;
        for (const QString& path : paths)
            uris << DesktopEntry::documentUri(path);
        if (busActivation_->activate(appId, uris, [startAll] { startAll(); })) return true;
    }
    return startAll();
}

std::optional<QStringList> DesktopAppOpener::newWindowArguments(const QString& appId) const {
    const auto app = find(appId);
    if (!app) return std::nullopt;
    QFile file(app->desktopPath);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.readAll();
    const auto main = desktopFileGroup(text, QStringLiteral("Desktop Entry"));
    if (!desktopFileList(main.value(QStringLiteral("Actions"))).contains(newWindowAction))
        return std::nullopt;
    const auto action = desktopFileGroup(text, QStringLiteral("Desktop Action ") + newWindowAction);
    if (!action.contains(QStringLiteral("Exec"))) return std::nullopt;
    // The action's Exec follows the same quoting and field-code rules as the entry's own.
    const QByteArray group =
        "[Desktop Entry]\nType=Application\nExec=" + action.value("Exec").toUtf8() + "\n";
    const auto entry = DesktopEntry::parse(group, {});
    if (!entry) return std::nullopt;
    return entry->execArguments({}, app->desktopPath);
}

bool DesktopAppOpener::hasNewWindowAction(const QString& appId) {
    return newWindowArguments(appId).has_value();
}

bool DesktopAppOpener::launchNewWindowAction(const QString& appId) {
    return start(newWindowArguments(appId));
}

bool DesktopAppOpener::showFolders(const QStringList& folders) {
    QStringList existing;
    for (const QString& folder : folders)
        if (QFileInfo(folder).isAbsolute() && QFileInfo(folder).isDir())
            existing.append(QDir::cleanPath(folder));
    if (existing.isEmpty()) return false;

    // Without a file manager on the bus the default application for folders opens them; the
    // opener may be gone by the time the bus says so, so a copy of it does.
    const auto openWithDefault = [apps = apps_, busActivation = busActivation_, terminal = terminal_,
                                  existing] {
        if (!apps) return false;
        const auto manager = apps->defaultApplication(QStringLiteral("inode/directory"));
        return manager &&
               DesktopAppOpener(apps, busActivation, std::nullopt, terminal).launch(manager->id, existing);
    };
    QDBusConnection bus = fileManagerBus_.value_or(QDBusConnection::sessionBus());
    if (!bus.isConnected()) return openWithDefault();
    QStringList uris;
    for (const QString& folder : existing)
        uris.append(QUrl::fromLocalFile(folder).toString(QUrl::FullyEncoded));
    auto call =
        QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                       fileManagerService, QStringLiteral("ShowFolders"));
    call << uris << QString();
    // Asked without waiting: whether a file manager owns the name is learnt from the answer,
    // never by a blocking question to the bus on this thread.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [openWithDefault](QDBusPendingCallWatcher* self) {
                         const QDBusError error = self->error();
                         self->deleteLater();
                         // Nobody owns the name and the bus cannot start one. A file manager that
                         // answers late or fails has the folders already: nothing else opens them.
                         if (error.type() == QDBusError::ServiceUnknown) openWithDefault();
                     });
    return true;
}

} // namespace vl
