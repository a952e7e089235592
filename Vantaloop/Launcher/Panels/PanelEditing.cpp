/*
 * Connects the panel views to their dialogs, menu and drop targets. install creates the editor as
 * a child of the environment and fills the environment's hooks, which then open dialogs directly
 * or go through the methods here. Each dialog is tracked before it is presented, so the model
 * knows a sheet is up. Confirmed names and menu commands reach the store through PanelActions,
 * while the web and width dialogs are handed the model or the store themselves. Callbacks that may
 * run late hold weak pointers and check them first.
 */
#include "Launcher/Panels/PanelEditing.h"

#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/AddEditDialog.h"
#include "Launcher/Panels/LauncherDropHandler.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelMenu.h"
#include "Launcher/Panels/PanelWidthDialog.h"
#include "Launcher/Panels/WebDialog.h"
#include "Store/DatabaseManager.h"

#include <QMenu>
#include <QPointer>

namespace vl {

namespace {

// Sheets belong to the top-level window, not to the tile or header that asked; a null host gives a
// sheet without parent.
QWidget* sheetParent(QWidget* host) {
    return host ? host->window() : nullptr;
}

// A name sheet closes once the store has committed what its confirm wrote.
AddEditDialog::Settle settleOn(DatabaseManager& store) {
    // Holds the store by reference, so the store must outlive the dialog. The close callback is
    // queued behind the writes already waiting, which is why a confirm must issue its write before
    // settling.
    return [&store](std::function<void()> close) { store.afterQueuedWrites(std::move(close)); };
}

} // namespace

// The environment becomes the QObject parent and deletes this object, so nobody else should. The
// actions get the environment's model and store by reference.
PanelEditing::PanelEditing(PanelEnvironment& env)
    : QObject(&env), env_(env),
      // Weak: a queued write's answer may re-measure after the environment is gone.
      actions_(env.dataManager(), env.store(), [weak = QPointer<PanelEnvironment>(&env)](bool delayed) {
          if (weak) weak->updateLayout(delayed);
      }) {}

PanelEditing* PanelEditing::install(PanelEnvironment& env) {
    auto* editing = new PanelEditing(env);
    // The hooks are kept by the environment and may be called while this child is already gone,
    // hence the weak pointer in each.
    QPointer<PanelEditing> self(editing);
    PanelHooks& hooks = env.hooks();
    hooks.editLinkName = [self](QWidget* host, const QString& initial,
                                std::function<void(const QString&)> done) {
        if (!self) return;
        auto* dialog =
            new AddEditDialog(AddEditDialogMode::editLink, initial, std::move(done), sheetParent(host));
        dialog->setSettle(settleOn(self->env_.store()));
        self->track(dialog);
        dialog->present();
    };
    hooks.editWebLink = [self](QWidget* host, const LinkData& link) {
        if (!self) return;
        auto* dialog = new WebDialog(self->env_.dataManager(), link.panelId, link, false, sheetParent(host));
        self->track(dialog);
        dialog->present();
    };
    hooks.showPanelMenu = [self](QWidget* anchor, const PanelTable& panel) {
        if (self) self->showPanelMenu(anchor, panel);
    };
    hooks.addSubPanel = [self](QWidget* host, const PanelTable& parent) {
        if (self) self->openAddSubPanelDialog(host, parent);
    };
    // A plain pointer is enough here because the hook is stored inside the environment it points
    // to; only the layout callback below can outlive it.
    PanelEnvironment* environment = &env;
    hooks.makeDropHandler = [environment](const DropSpot& spot) {
        // Dropped files are placed after a worker's answer, when this environment may be gone.
        DropServices services{environment->dataManager(), environment->store(),
                              [weak = QPointer<PanelEnvironment>(environment)] {
                                  if (weak) weak->updateLayout(false);
                              }};
        return makeLauncherDropHandler(services, spot);
    };
    return editing;
}

void PanelEditing::track(QDialog* dialog) {
    env_.trackDialog(dialog);
}

// The entries capture the panel by value, since popup returns at once and they run long after the
// caller's reference may have ended.
void PanelEditing::showPanelMenu(QWidget* anchor, const PanelTable& panel) {
    auto* menu = new QMenu(anchor);
    // popup does not block, so the menu has to free itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> host(anchor);
    QPointer<PanelEditing> self(this);
    PanelMenuActions actions;
    // Each entry runs after the menu has closed, so a dialog never opens under a closing menu.
    const auto later = [self, host](std::function<void(PanelEditing&, QWidget*)> step) {
        // Wraps a step in a callable that only posts it to the event loop when the entry is
        // triggered.
        return [self, host, step] {
            QMetaObject::invokeMethod(
                self,
                [self, host, step] {
                    // Checked again when the event runs: a model change between the click and this
                    // turn may have rebuilt the widget that opened the menu.
                    if (self && host) step(*self, host);
                },
                Qt::QueuedConnection);
        };
    };
    actions.addPath = [later, panel](FileFolderDialogMode mode) {
        // The mode is known only when the entry is chosen, so the delayed step is made then and
        // called at once, unlike the ready-made ones below.
        later([panel, mode](PanelEditing& e, QWidget* h) { e.openFileFolderDialog(h, mode, panel.id); })();
    };
    actions.addWeb = later([panel](PanelEditing& e, QWidget* h) { e.openWebDialog(h, panel.id); });
    actions.toggleVisibility =
        later([panel](PanelEditing& e, QWidget*) { e.actions().toggleVisibility(panel); });
    actions.rename = later([panel](PanelEditing& e, QWidget* h) { e.openRenameDialog(h, panel); });
    actions.customWidth = later([panel](PanelEditing& e, QWidget* h) { e.openWidthDialog(h, panel); });
    // Goes through remove, which asks first, and not removeConfirmed.
    actions.remove = later([panel](PanelEditing& e, QWidget*) { e.actions().remove(panel); });
    panelmenu::build(*menu, panel, actions);
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
}

void PanelEditing::openFileFolderDialog(QWidget* host, FileFolderDialogMode mode, qint64 panelId) {
    QPointer<PanelEditing> self(this);
    DataManager* model = &env_.dataManager();
    // The model's add operations hop to the main thread themselves.
    auto* dialog = new FileFolderDialog(
        mode,
        [model, mode, panelId](const QString& path) {
            // Both branches pass the panel's id, not the panel, so the add does not depend on the
            // copy the menu was opened with.
            if (mode == FileFolderDialogMode::folder)
                model->addFolderLink(path, panelId);
            else
                model->addFileLink(path, panelId);
        },
        sheetParent(host));
    track(dialog);
    dialog->present();
}

void PanelEditing::openWebDialog(QWidget* host, qint64 panelId) {
    // No link is passed, so the dialog starts without an existing one; the editWebLink hook passes
    // the link to edit.
    auto* dialog = new WebDialog(env_.dataManager(), panelId, std::nullopt, false, sheetParent(host));
    track(dialog);
    dialog->present();
}

void PanelEditing::openRenameDialog(QWidget* host, const PanelTable& panel) {
    QPointer<PanelEditing> self(this);
    auto* dialog = new AddEditDialog(
        AddEditDialogMode::editPanel, panel.name,
        [self, panel](const QString& name) {
            if (self) self->actions().confirmRename(panel, name);
        },
        sheetParent(host));
    dialog->setSettle(settleOn(env_.store()));
    track(dialog);
    dialog->present();
}

void PanelEditing::openWidthDialog(QWidget* host, const PanelTable& panel) {
    DatabaseManager& store = env_.store();
    // The starting width is read from the store as the dialog opens, not taken from the panel
    // copy, which may be older.
    auto* dialog = new PanelWidthDialog(store, panel.id, panel.name,
                                        PanelWidthDialog::currentWidthOf(store, panel.id), sheetParent(host));
    track(dialog);
    dialog->present();
}

void PanelEditing::openAddSubPanelDialog(QWidget* host, const PanelTable& parent) {
    QPointer<PanelEditing> self(this);
    auto* dialog = new AddEditDialog(
        AddEditDialogMode::addSubPanel, QString(),
        [self, parent](const QString& name) {
            if (self) self->actions().confirmAddSubPanel(parent, name);
        },
        sheetParent(host));
    dialog->setSettle(settleOn(env_.store()));
    track(dialog);
    dialog->present();
}

} // namespace vl
