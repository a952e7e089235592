/*
 * Builds the list of installed applications from the applications folder of each data dir, and
 * resolves the default application for a MIME type. Both queries start from entries(), which
 * settles which file owns an id and drops entries that cannot be used. applications() then keeps
 * the visible ones, while defaultApplication() also considers the others, first through the list
 * files and then by declared types. The order of the directories in locations_ carries the
 * precedence throughout, so it must not be rearranged.
 */
#include "Platform/Linux/InstalledApps.h"

#include "Base/Localization.h"
#include "Platform/Linux/DesktopEntry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace vl {

namespace {

QStringList pathList(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable, fallback);
    QStringList dirs;
    // Relative paths are dropped, since they would depend on the working directory.
    for (const QString& dir : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir)) dirs << QDir::cleanPath(dir);
    return dirs;
}

QString homeDir(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // An unset or relative value selects the fallback, which must begin with a slash because it is
    // appended to the home path.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : QDir::homePath() + fallback;
}

// An entry whose TryExec program is missing is not installed.
bool tryExecFound(const QString& program) {
    if (program.isEmpty()) return true;
    if (QDir::isAbsolutePath(program)) return QFileInfo(program).isExecutable();
    return !QStandardPaths::findExecutable(program).isEmpty();
}

// OnlyShowIn and NotShowIn against the session's desktops ($XDG_CURRENT_DESKTOP, lower-cased).
bool shownInDesktops(const DesktopEntry& entry, const QStringList& currentDesktops) {
    auto names = [&entry](const char* key) {
        QStringList lowered;
        for (const QString& name : entry.list(QString::fromLatin1(key)))
            lowered << name.toLower();
        return lowered;
    };
    const QStringList only = names("OnlyShowIn");
    const QStringList never = names("NotShowIn");
    // NotShowIn is tested against all session desktops first, so one match there wins over any
    // OnlyShowIn match. With desktops ubuntu and gnome, OnlyShowIn=GNOME alone shows the entry,
    // because one matching name is enough.
    for (const QString& desktop : currentDesktops)
        if (never.contains(desktop)) return false;
    if (only.isEmpty()) return true;
    for (const QString& desktop : currentDesktops)
        if (only.contains(desktop)) return true;
    return false;
}

// Desktop files under one applications folder, sorted, with their desktop-file ids.
QList<QPair<QString, QString>> desktopFiles(const QString& applicationsDir) {
    QList<QPair<QString, QString>> files;
    QDirIterator it(applicationsDir, {QStringLiteral("*.desktop")}, QDir::Files,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    const QDir base(applicationsDir);
    while (it.hasNext()) {
        const QString path = it.next();
        // The file kde/foo.desktop below the folder gets the id kde-foo: the suffix goes, then
        // each slash becomes a dash.
        QString id = base.relativeFilePath(path);
        id.chop(8); // ".desktop"
        id.replace(QLatin1Char('/'), QLatin1Char('-'));
        files.append({id, path});
    }
    // Directory iteration has no fixed order. Sorting by id, then path, makes the winner
    // repeatable when two files share an id: kde-foo.desktop comes before kde/foo.desktop, as '-'
    // sorts before '/'.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

LinuxInstalledApps::Locations LinuxInstalledApps::sessionLocations() {
    Locations locations;
    locations.dataDirs << homeDir("XDG_DATA_HOME", QStringLiteral("/.local/share"));
    locations.dataDirs << pathList("XDG_DATA_DIRS", QStringLiteral("/usr/local/share:/usr/share"));
    locations.configDirs << homeDir("XDG_CONFIG_HOME", QStringLiteral("/.config"));
    locations.configDirs << pathList("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (const QString& desktop :
         qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        locations.currentDesktops << desktop.toLower();
    // Names follow the language chosen for the interface, not the locale of the process.
    locations.locale = DesktopEntry::localeForLanguage(StringTable::language());
    return locations;
}

LinuxInstalledApps::LinuxInstalledApps(Locations locations) : locations_(std::move(locations)) {}

QList<LinuxInstalledApps::Entry> LinuxInstalledApps::entries() const {
    QList<Entry> result;
    QSet<QString> seen;
    for (const QString& dataDir : locations_.dataDirs) {
        for (const auto& [id, path] : desktopFiles(dataDir + QStringLiteral("/applications"))) {
            if (seen.contains(id)) continue; // an earlier data dir overrides (or hides) this id
            // The id is claimed before the entry is checked. A Hidden or unreadable file in the
            // user's data dir therefore still blocks the system file with the same id; claiming it
            // after the checks would bring the system entry back.
            seen.insert(id);
            const auto entry = DesktopEntry::fromFile(path, locations_.locale);
            if (!entry || entry->hidden() || entry->type() != QLatin1String("Application") ||
                !tryExecFound(entry->tryExec()))
                continue;
            // Entries for other desktops stay defaults for their types, as NoDisplay ones do.
            result.append({{id, entry->name(), QFileInfo(path).absoluteFilePath(), entry->icon(),
                            entry->categories(), entry->noDisplay()},
                           entry->mimeTypes(),
                           !entry->noDisplay() && shownInDesktops(*entry, locations_.currentDesktops)});
        }
    }
    return result;
}

QList<InstalledApp> LinuxInstalledApps::applications() const {
    QList<InstalledApp> apps;
    for (const Entry& entry : entries())
        if (entry.visible) apps.append(entry.app);
    return apps;
}

std::optional<InstalledApp> LinuxInstalledApps::defaultApplication(const QString& mimeType) const {
    // Read once here, because byId may run for many ids and each entries() call walks the disk
    // again.
    const QList<Entry> all = entries();
    auto byId = [&](QString id) -> std::optional<InstalledApp> {
        // List files name entries with the .desktop suffix, while the ids in entries() have none.
        if (id.endsWith(QLatin1String(".desktop"))) id.chop(8);
        for (const Entry& entry : all)
            if (entry.app.id == id) return entry.app;
        return std::nullopt;
    };
    // mimeapps.list files in precedence order: desktop-specific before generic, config before data.
    QStringList lists;
    for (const QString& dir : locations_.configDirs) {
        for (const QString& desktop : locations_.currentDesktops)
            lists << dir + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        lists << dir + QStringLiteral("/mimeapps.list");
    }
    for (const QString& dir : locations_.dataDirs) {
        // The desktop names are already lower-cased, so GNOME in the session looks for
        // gnome-mimeapps.list.
        for (const QString& desktop : locations_.currentDesktops)
            lists << dir + QStringLiteral("/applications/") + desktop + QStringLiteral("-mimeapps.list");
        lists << dir + QStringLiteral("/applications/mimeapps.list");
    }
    // These lists come after every mimeapps.list, so they decide only when none of those names a
    // usable application.
    for (const QString& dir : locations_.dataDirs)
        lists << dir + QStringLiteral("/applications/defaults.list");
    for (const QString& list : lists) {
        QFile file(list);
        if (!file.open(QIODevice::ReadOnly)) continue;
        // At most 1 MiB of a list is read, which bounds the work on an oversized file; groups
        // beyond that point are not seen.
        const QByteArray text = file.read(1 << 20);
        // Ids that match no usable entry are passed over, so the search goes on to the next id and
        // then to the next list. A type missing from the group yields an empty value and no ids.
        for (const QString& id :
             desktopFileList(desktopFileGroup(text, QStringLiteral("Default Applications")).value(mimeType)))
            if (auto app = byId(id)) return app;
    }
    // No default set: the first application that declares the type.
    for (const Entry& entry : all)
        if (entry.mimeTypes.contains(mimeType)) return entry.app;
    return std::nullopt;
}

} // namespace vl
