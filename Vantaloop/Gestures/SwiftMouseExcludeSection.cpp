/*
 * Shows the applications excluded from the mouse gestures and turns the user's clicks into store
 * changes. Adding and toggling both write to the store and then call loadExcludedApps() on the
 * shared SwiftMouseManager; its excludedAppsChanged signal leads back to rebuild(), which copies
 * the manager's list into the widget. The section keeps no second model of its own, so a store
 * write without that reload would not show.
 */
#include "Gestures/SwiftMouseExcludeSection.h"

#include "Components/Dialog.h"
#include "Components/WindowLevel.h"
#include "Gestures/GestureHooks.h"
#include "Gestures/SwiftMouseManager.h"
#include "Store/DatabaseManager.h"

#include <QFileInfo>
#include <QPointer>

namespace vl {

SwiftMouseExcludeSection::SwiftMouseExcludeSection(const QColor& color, qreal fz, QWidget* parent)
    : ExcludedAppList(color, fz, parent) {
    connect(this, &ExcludedAppList::addClicked, this, [this] { chooseApplication(); });
    connect(this, &ExcludedAppList::toggleClicked, this, [this](const ExcludedAppEntry& entry) {
        toggleApplication({entry.title, entry.bundleId, entry.enabled});
    });
    connect(&SwiftMouseManager::shared(), &SwiftMouseManager::excludedAppsChanged, this,
            [this] { rebuild(); });
    rebuild();
}

void SwiftMouseExcludeSection::showEvent(QShowEvent* event) {
    ExcludedAppList::showEvent(event);
    SwiftMouseManager::shared().loadExcludedApps();
}

void SwiftMouseExcludeSection::rebuild() {
    QList<ExcludedAppEntry> entries;
    for (const SwiftMouseExcludeApp& app : SwiftMouseManager::shared().excludedApps())
        entries.push_back({app.title, app.bundleId, app.enabled});
    setEntries(entries);
}

void SwiftMouseExcludeSection::chooseApplication() {
    // The section can be destroyed before the picker answers; the guarded pointer is then null and
    // the answer is dropped.
    QPointer<SwiftMouseExcludeSection> self(this);
    Dialog::chooseApplication(std::nullopt, WindowLevel::popUpMenu, [self](std::optional<QUrl> url) {
        if (!self) return;
        self->addChosenApplication(url && url->isLocalFile() ? std::optional<QString>(url->toLocalFile())
                                                             : std::nullopt);
    });
}

void SwiftMouseExcludeSection::addChosenApplication(const std::optional<QString>& desktopFilePath) {
    if (!desktopFilePath) return;
    const QFileInfo file(*desktopFilePath);
    // Only a readable desktop entry names an application; anything else is ignored silently.
    if (file.suffix() != QLatin1String("desktop") || !file.isFile() || !file.isReadable()) return;
    // completeBaseName() cuts only the last suffix: org.example.Editor.desktop gives
    // org.example.Editor, where baseName() would give org. A file named just .desktop gives an
    // empty id and is dropped below.
    const QString bundleId = file.completeBaseName();
    if (bundleId.isEmpty()) return;
    gesture::store().addSwiftMouseExcludedApp(bundleId, bundleId);
    SwiftMouseManager::shared().loadExcludedApps();
}

void SwiftMouseExcludeSection::toggleApplication(const SwiftMouseExcludeApp& app) {
    auto& store = gesture::store();
    // enabled is the state before the click, so true means the exclusion is to be taken away.
    if (app.enabled)
        store.removeSwiftMouseExcludedApp(app.bundleId);
    else
        store.addSwiftMouseExcludedApp(app.title, app.bundleId);
    SwiftMouseManager::shared().loadExcludedApps();
}

} // namespace vl
