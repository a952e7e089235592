/*
 * Shows the shared list of excluded applications as rows and turns clicks into store writes. Data
 * runs one way: a click changes the store and asks the manager to reload, and the rows are rebuilt
 * from the manager's list when it signals a change. No handler edits the rows directly, so a store
 * write without the reload after it would leave them stale.
 */
#include "Focus/FocusExcludeSection.h"

#include "Components/Dialog.h"
#include "Components/WindowLevel.h"
#include "Focus/FocusManager.h"
#include "Store/DatabaseManager.h"

#include <QFileInfo>
#include <QPointer>

namespace vl {

QString excludedAppTitle(const QString& desktopFilePath) {
    const QString name = readDesktopEntry(desktopFilePath).name;
    return name.isEmpty() ? QFileInfo(desktopFilePath).completeBaseName() : name;
}

FocusExcludeSection::FocusExcludeSection(const QColor& color, qreal fontSize, QWidget* parent)
    : ExcludedAppList(color, fontSize, parent) {
    connect(this, &ExcludedAppList::addClicked, this, [this] { chooseApplication(); });
    connect(this, &ExcludedAppList::toggleClicked, this, [this](const ExcludedAppEntry& entry) {
        // The first field stays empty because toggle reads only the title, id and enabled state.
        toggle({{}, entry.title, entry.bundleId, entry.enabled});
    });
    connect(&FocusManager::shared(), &FocusManager::excludedAppsChanged, this, [this] { rebuild(); });
    rebuild();
}

void FocusExcludeSection::showEvent(QShowEvent* event) {
    ExcludedAppList::showEvent(event);
    FocusManager::shared().loadExcludedApps();
}

void FocusExcludeSection::rebuild() {
    QList<ExcludedAppEntry> entries;
    for (const FocusExcludeApp& app : FocusManager::shared().excludedApps())
        entries.push_back({app.title, app.bundleId, app.enabled});
    setEntries(entries);
}

void FocusExcludeSection::chooseApplication() {
    // The answer comes through a callback, and the section may be destroyed by then; the guarded
    // pointer turns null in that case.
    QPointer<FocusExcludeSection> self(this);
    Dialog::chooseApplication(std::nullopt, WindowLevel::popUpMenu, [self](std::optional<QUrl> url) {
        if (!self) return;
        self->addChosenApplication(url && url->isLocalFile() ? std::optional<QString>(url->toLocalFile())
                                                             : std::nullopt);
    });
}

void FocusExcludeSection::addChosenApplication(const std::optional<QString>& desktopFilePath) {
    if (!desktopFilePath) return;
    const QFileInfo file(*desktopFilePath);
    // Only a readable desktop entry names an application.
    if (file.suffix() != QLatin1String("desktop") || !file.isFile() || !file.isReadable()) return;
    // Only the last suffix is dropped, so org.kde.kate.desktop gives org.kde.kate; a file named
    // just .desktop gives an empty id and is refused.
    const QString bundleId = file.completeBaseName();
    if (bundleId.isEmpty()) return;
    auto& manager = FocusManager::shared();
    manager.store().addFocusExcludedApp(excludedAppTitle(*desktopFilePath), bundleId);
    manager.loadExcludedApps();
}

void FocusExcludeSection::toggle(const FocusExcludeApp& app) {
    auto& manager = FocusManager::shared();
    // The enabled state is the one before the click, so an active exclusion is switched off here.
    if (app.enabled)
        manager.store().removeFocusExcludedApp(app.bundleId);
    else
        manager.store().addFocusExcludedApp(app.title, app.bundleId);
    manager.loadExcludedApps();
}

} // namespace vl
