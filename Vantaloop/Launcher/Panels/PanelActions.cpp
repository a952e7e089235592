#include "Launcher/Panels/PanelActions.h"

#include "Base/Localization.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/EditingPrompts.h"
#include "Store/DatabaseManager.h"

#include <QPointer>

namespace vl {

PanelActions::PanelActions(DataManager& model, DatabaseManager& store, std::function<void(bool)> updateLayout)
    : model_(model), store_(store), updateLayout_(std::move(updateLayout)) {}

void PanelActions::reportFailure(const char* key, const QString& panelName) {
    editingprompts::showError(localized(QString::fromLatin1(key)).arg(panelName));
}

void PanelActions::republishPanels() {
    DatabaseManager* store = &store_;
    store_.fetchPanels([store](QList<PanelTable> panels) { store->setPanels(std::move(panels)); });
}

void PanelActions::toggleVisibility(const PanelTable& panel) {
    if (!store_.updatePanelVisibility(panel.id, !panel.isVisible))
        reportFailure("launcher.panel.error.visibility_failed", panel.name);
    store_.loadPanels();
}

void PanelActions::confirmRename(const PanelTable& panel, const QString& name) {
    if (name.isEmpty()) return;
    if (!store_.updatePanelName(panel.id, name))
        reportFailure("launcher.panel.error.rename_failed", panel.name);
    republishPanels();
}

void PanelActions::confirmAddSubPanel(const PanelTable& parent, const QString& name) {
    if (store_.addSubPanel(name, parent.id) <= 0) {
        reportFailure("launcher.panel.error.add_sub_panel_failed", name);
        return;
    }
    QPointer<DataManager> model(&model_);
    DatabaseManager* store = &store_;
    store_.fetchPanels([store, model](QList<PanelTable> panels) {
        if (!model) return;
        store->setPanels(std::move(panels));
    });
    if (updateLayout_) updateLayout_(true);
}

void PanelActions::addPathLink(FileFolderDialogMode mode, const QString& path, qint64 panelId) {
    if (mode == FileFolderDialogMode::folder)
        model_.addFolderLink(path, panelId);
    else
        model_.addFileLink(path, panelId);
}

void PanelActions::remove(const PanelTable& panel) {
    // The alert may outlive the launcher window and these actions: it holds only the model.
    QPointer<DataManager> model(&model_);
    DatabaseManager* store = &store_;
    const PanelTable target = panel;
    editingprompts::confirmDestructive(localized("launcher.panel.dialog.remove.title").arg(panel.name),
                                       [model, store, target] {
                                           if (model) removePanel(*model, *store, target);
                                       });
}

void PanelActions::removeConfirmed(const PanelTable& panel) {
    removePanel(model_, store_, panel);
}

void PanelActions::removePanel(DataManager& model, DatabaseManager& store, const PanelTable& panel) {
    model.removePanel(panel.id);
    // The store deletes on its queue; a read queued after it tells whether the panel went.
    const qint64 id = panel.id;
    const QString name = panel.name;
    store.fetchPanels([id, name](QList<PanelTable> panels) {
        for (const PanelTable& row : panels)
            if (row.id == id) {
                editingprompts::showError(localized("launcher.panel.error.remove_failed").arg(name));
                return;
            }
    });
}

} // namespace vl
