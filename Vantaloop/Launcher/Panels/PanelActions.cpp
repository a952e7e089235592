/*
 * Carries out the edits made on panels: showing or hiding, renaming, adding and removing them, and
 * adding path links. Each goes to the store or the model, and a failure comes back later as an
 * error prompt naming the panel. Visibility and name changes are followed by a fresh read that is
 * published to the views, so these show what the store holds rather than what was asked for.
 */
#include "Launcher/Panels/PanelActions.h"

#include "Base/Localization.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/EditingPrompts.h"
#include "Launcher/Panels/PanelRemovalQuestion.h"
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

// The writes below are queued; their answers come back after these actions may be gone, so
// they hold only the store (which outlives every view) and copies.
void PanelActions::toggleVisibility(const PanelTable& panel) {
    store_.updatePanelVisibility(panel.id, !panel.isVisible, [name = panel.name](bool stored) {
        if (!stored) reportFailure("launcher.panel.error.visibility_failed", name);
    });
    // Queued behind the write without waiting for its answer, so a failed write publishes the
    // unchanged row again.
    republishPanels();
}

void PanelActions::confirmRename(const PanelTable& panel, const QString& name) {
    if (name.isEmpty()) return;
    // The capture is the old name, which the panel still has if the rename fails.
    store_.updatePanelName(panel.id, name, [name = panel.name](bool stored) {
        if (!stored) reportFailure("launcher.panel.error.rename_failed", name);
    });
    republishPanels();
}

void PanelActions::confirmAddSubPanel(const PanelTable& parent, const QString& name) {
    QPointer<DataManager> model(&model_);
    DatabaseManager* store = &store_;
    auto updateLayout = updateLayout_;
    store_.addPanel(name, parent.id, [store, model, name, updateLayout](qint64 id) {
        // An id of 0 or less means nothing was added, so there is nothing to publish or lay out.
        if (id <= 0) {
            reportFailure("launcher.panel.error.add_sub_panel_failed", name);
            return;
        }
        store->fetchPanels([store, model, updateLayout](QList<PanelTable> panels) {
            // The model's lifetime stands for the launcher's here: once it is gone, neither the
            // panels nor the layout are touched. The panels are published before the layout
            // update, so that it already counts the new one.
            if (!model) return;
            store->setPanels(std::move(panels));
            if (updateLayout) updateLayout(true);
        });
    });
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
    // Copied because the caller's reference may be gone by the time the question is answered.
    const PanelTable target = panel;
    const PanelRemovalQuestion question = PanelRemovalQuestion::of(panel, store_.panels(), model_.linkData());
    editingprompts::confirmDestructive(question.title, question.message, [model, store, target] {
        if (model) removePanel(*model, *store, target);
    });
}

void PanelActions::removeConfirmed(const PanelTable& panel) {
    removePanel(model_, store_, panel);
}

// Shared by the asked and the already confirmed removal; static, so the alert's answer can run it
// without these actions.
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
