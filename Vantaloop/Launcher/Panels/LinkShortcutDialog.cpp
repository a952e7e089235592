/*
 * Ties the recorder sheet to the data model: it reads the link's present shortcut, checks a new
 * one, stores it and holds the closing back until queued writes are done. The callbacks outlive
 * the call to open(), so they keep a guarded pointer and a copy of the path, and look the link up
 * afresh instead of using the record passed in.
 */
#include "Launcher/Panels/LinkShortcutDialog.h"

#include "Base/Localization.h"
#include "Components/ShortcutDialog.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/EditingPrompts.h"
#include "Launcher/Panels/LinkShortcutCheck.h"

#include <QPointer>

namespace vl {

void LinkShortcutDialog::apply(DataManager& model, const QString& path, std::optional<std::uint16_t> keyCode,
                               std::uint64_t flags) {
    const auto link = model.link(path);
    // The link may have been removed while the sheet was open; then nothing is stored.
    if (!link) return;
    if (!keyCode) {
        model.updateLinkShortcut(path, link->id, std::nullopt, std::nullopt, link->linkType);
        return;
    }
    // Checked here as well as in the sheet's save check, since apply() can be called without a
    // sheet; this pass includes the features.
    const auto verdict = linkshortcutcheck::check(*keyCode, flags, path, model.linkData(),
                                                  linkshortcutcheck::featureShortcuts());
    if (verdict.refusal) {
        editingprompts::showError(*verdict.refusal);
        return;
    }
    // A warning doesn't block: the shortcut is stored first, then the message names the other
    // user.
    model.updateLinkShortcut(path, link->id, *keyCode, flags, link->linkType);
    if (verdict.warning) editingprompts::showWarning(*verdict.warning);
}

ShortcutDialog* LinkShortcutDialog::open(DataManager& model, const LinkData& link, QWidget* parent) {
    QPointer<DataManager> guard(&model);
    const QString path = link.path;
    ShortcutDialog::Binding binding;
    binding.read = [guard, path] {
        StoredShortcut stored;
        if (!guard) return stored;
        if (const auto current = guard->link(path); current && current->shortcut) {
            stored.keyCode = current->shortcut->keyCode;
            stored.flags = current->shortcut->flags;
        }
        return stored;
    };
    auto* dialog = new ShortcutDialog(
        localized("launcher.shortcut.dialog.title"),
        localized("launcher.shortcut.dialog.description").arg(link.displayName()), std::move(binding),
        [guard, path](std::optional<std::uint16_t> keyCode, std::uint64_t flags) {
            if (guard) apply(*guard, path, keyCode, flags);
        },
        parent);
    // A refused combination is told before the sheet closes, so it can be recorded again.
    dialog->setSaveCheck([guard, path](std::uint16_t keyCode, std::uint64_t flags) {
        if (!guard) return true;
        // The feature list is left empty because only a refusal matters at this point, and that
        // depends on the combination alone; warnings come from apply().
        const auto verdict = linkshortcutcheck::check(keyCode, flags, path, guard->linkData(), {});
        if (!verdict.refusal) return true;
        editingprompts::showError(*verdict.refusal);
        return false;
    });
    // Closes once the store has committed the hotkey.
    dialog->setSettle([guard](std::function<void()> close) {
        // With the model gone there are no writes to wait for, so close runs at once.
        if (guard)
            guard->afterQueuedWrites(std::move(close));
        else
            close();
    });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->present();
    return dialog;
}

} // namespace vl
