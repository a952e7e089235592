/*
 * Builds the default panels from the installed applications and the user's folders and writes them
 * to the store. Matchers pick the applications for each panel, and one set of used ids, passed
 * from panel to panel, keeps an application from being picked twice. Panels go in one after
 * another, because a sub-panel needs the stored id of its parent. On a store whose file already
 * existed, installIfNeeded adds no panels and at most restores the file manager exclusion.
 */
#include "Store/InstallManager.h"

#include "Base/Localization.h"
#include "Store/DatabaseManager.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

namespace vl {

namespace {

// An application wanted in a default panel: the first installed one (by id) that carries
// all of `categories`, or whose id contains `idKeyword`. Matchers are tried in order.
struct AppMatcher {
    QStringList categories;
    QString idKeyword;

    bool matches(const InstalledApp& app) const {
        // A keyword, when set, decides alone and the categories are ignored. It may stand anywhere
        // in the id, in any case: "notes" accepts "org.example.Notes".
        if (!idKeyword.isEmpty()) return app.id.contains(idKeyword, Qt::CaseInsensitive);
        // Every listed category must be present: "Audio" with "Player" refuses an application that
        // has only "Audio".
        return std::all_of(categories.begin(), categories.end(),
                           [&](const QString& c) { return app.categories.contains(c); });
    }
};
using AppSlot = QList<AppMatcher>;

// Mail, notes, screenshot and calculator for work; music and podcasts for entertainment.
const QList<AppSlot>& workSlots() {
    static const QList<AppSlot> wanted{
        {{{"Email"}, {}}},
        {{{}, "notes"}, {{"TextEditor"}, {}}},
        {{{}, "screenshot"}, {{}, "screenshooter"}, {{}, "flameshot"}, {{}, "spectacle"}},
        {{{"Calculator"}, {}}},
    };
    return wanted;
}

const QList<AppSlot>& entertainmentSlots() {
    static const QList<AppSlot> wanted{
        {{{"Audio", "Player"}, {}}, {{"Music"}, {}}},
        {{{}, "podcast"}},
    };
    return wanted;
}

// Desktop paths of the applications found for the wanted slots; a slot without a match is skipped.
QStringList resolve(const QList<AppSlot>& wanted, const QList<InstalledApp>& apps, QSet<QString>& used) {
    QStringList paths;
    for (const AppSlot& appSlot : wanted) {
        // The matchers of a slot are fallbacks: the TextEditor category is tried only when no
        // unused application has "notes" in its id. The first hit ends the slot, so a slot gives
        // one path at most.
        for (const AppMatcher& matcher : appSlot) {
            auto found = std::find_if(apps.begin(), apps.end(), [&](const InstalledApp& app) {
                return !used.contains(app.id) && matcher.matches(app);
            });
            if (found == apps.end()) continue;
            used.insert(found->id);
            paths.append(found->desktopPath);
            break;
        }
    }
    return paths;
}

} // namespace

InstallManager::InstallManager(const InstalledApps& apps, QStringList folders)
    : apps_(apps), folders_(std::move(folders)) {}

QStringList InstallManager::userDefaultFolders() {
    const QString home = QDir::homePath();
    QStringList folders;
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DownloadLocation}) {
        // Qt returns an empty path when it cannot determine the location.
        const QString path = QStandardPaths::writableLocation(location);
        // A user-dirs entry switched off points at the home folder itself.
        if (!path.isEmpty() && QDir(path) != QDir(home)) folders.append(path);
    }
    return folders;
}

QList<InstallManager::DefaultPanel> InstallManager::defaultPanels() const {
    QList<InstalledApp> apps = apps_.applications();
    // The search takes the first match, so sorting by id makes the choice independent of the order
    // in which the applications are listed.
    std::stable_sort(apps.begin(), apps.end(),
                     [](const InstalledApp& a, const InstalledApp& b) { return a.id < b.id; });
    QSet<QString> used;
    // Work chooses first: an application that fits slots of both panels goes to work, and
    // entertainment has to find another.
    const QStringList work = resolve(workSlots(), apps, used);
    const QStringList entertainment = resolve(entertainmentSlots(), apps, used);
    // A parent must stand before its sub-panels, since insertPanels looks up the parent's id among
    // the panels already inserted.
    return {
        {QStringLiteral("work"), false, {}, work},
        {QStringLiteral("entertainment"), true, QStringLiteral("work"), entertainment},
        {QStringLiteral("folders"), false, {}, folders_},
    };
}

void InstallManager::installIfNeeded(DatabaseManager& store) const {
    if (store.openProblem() == OpenProblem::unavailable || store.openProblem() == OpenProblem::readOnly)
        return; // nothing could be stored
    if (!store.createdDatabaseFile()) {
        if (store.isFocusExcludeEmpty()) addFileManagerExclusion(store);
        return;
    }
    seedDefaults(store);
    addFileManagerExclusion(store);
}

void InstallManager::seedDefaults(DatabaseManager& store) const {
    insertPanels(store, defaultPanels());
    // The queue is serial: the queued link inserts have run before these reloads.
    store.loadPanels();
    store.loadLinks();
}

void InstallManager::insertPanels(DatabaseManager& store, const QList<DefaultPanel>& panels) const {
    QHash<QString, qint64> idsByKey;
    for (const DefaultPanel& panel : panels) {
        const QString name = localized(QStringLiteral("launcher.install.panel.") + panel.key);
        // A sub-panel whose parent key has not been inserted yet becomes a top-level panel instead
        // of pointing at an unknown parent.
        const bool asSub = panel.isSub && idsByKey.contains(panel.parentKey);
        const std::optional<qint64> parent =
            asSub ? std::optional<qint64>(idsByKey.value(panel.parentKey)) : std::nullopt;
        const int order = store.nextPanelOrderIndex(parent);
        const qint64 id = store.insertPanel(name, asSub, parent, order, std::nullopt);
        idsByKey.insert(panel.key, id);
        insertItems(store, panel.items, id);
    }
}

void InstallManager::insertItems(DatabaseManager& store, const QStringList& paths, qint64 panelId) const {
    int position = 0;
    for (const QString& path : paths) {
        // A path that does not exist is passed over without using up a position, so the positions
        // have no gaps: if the second of three paths is missing, the others get 0 and 1.
        if (!QFileInfo::exists(path)) continue;
        // The suffix alone tells an application from a folder, so a folder link whose path ended
        // in ".desktop" would be stored as an application.
        if (path.endsWith(QLatin1String(".desktop")))
            store.insertAppLink(path, panelId, position);
        else
            store.insertFolderLink(path, panelId, position);
        ++position;
    }
}

void InstallManager::addFileManagerExclusion(DatabaseManager& store) const {
    // "inode/directory" is the MIME type of folders, so its default application is the file
    // manager. Without one, nothing is added.
    if (const auto fileManager = apps_.defaultApplication(QStringLiteral("inode/directory")))
        store.addFocusExcludedApp(fileManager->name, fileManager->id);
}

} // namespace vl
