/*
 * Runs the name sheet, with the mode choosing its texts and whether an empty name is accepted.
 * Typing refreshes the confirm button, and confirming hands the text to the callback. The sheet
 * then either closes at once or passes its close to the settle function and stays locked until
 * that is called.
 */
#include "Launcher/Panels/AddEditDialog.h"

#include "Base/Localization.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vl {

AddEditDialog::Texts AddEditDialog::textsFor(AddEditDialogMode mode) {
    switch (mode) {
    case AddEditDialogMode::addMainPanel:
        return {"launcher.add.panel.dialog.title", "launcher.dialog.add_panel.field", "quova.message.add"};
    case AddEditDialogMode::addSubPanel:
        return {"launcher.add.subpanel.dialog.title", "launcher.dialog.add_panel.field", "quova.message.add"};
    case AddEditDialogMode::editPanel:
        return {"launcher.panel.dialog.edit_name.title", "launcher.panel.dialog.edit_name.field",
                "quova.message.confirm"};
    case AddEditDialogMode::editLink:
        return {"launcher.dialog.custom_name.title", "launcher.link.context.custom_name",
                "quova.message.confirm"};
    case AddEditDialogMode::editSpace:
        return {"space.dialog.edit.title", "space.snapshot.name", "quova.message.confirm"};
    case AddEditDialogMode::duplicateSpace:
        return {"space.dialog.duplicate.title", "space.snapshot.name", "quova.message.confirm"};
    }
    // Reached just for a value outside the enumerators; empty strings keep the three pointers
    // valid for the constructor.
    return {"", "", ""};
}

bool AddEditDialog::canConfirm(AddEditDialogMode mode, const QString& name) {
    return !name.isEmpty() || mode == AddEditDialogMode::editLink;
}

// textsFor is static, so the base class can be given its title before any member of this class is
// set.
AddEditDialog::AddEditDialog(AddEditDialogMode mode, const QString& name,
                             std::function<void(const QString&)> onConfirm, QWidget* parent)
    : LauncherSheet(localized(QString::fromLatin1(textsFor(mode).title)), 300, parent), mode_(mode),
      onConfirm_(std::move(onConfirm)) {
    const Texts texts = textsFor(mode);
    field_ = new QLineEdit(name, this);
    field_->setPlaceholderText(localized(QString::fromLatin1(texts.field)));
    body()->addWidget(field_);

    const ButtonRow buttons = addButtonRow(QString(), localized(QString::fromLatin1(texts.confirm)));
    cancelButton_ = buttons.cancel;
    confirmButton_ = buttons.confirm;

    connect(field_, &QLineEdit::textChanged, this, &AddEditDialog::refresh);
    connect(confirmButton_, &QPushButton::clicked, this, &AddEditDialog::confirm);
    // Setting the text in the QLineEdit constructor came before the connection, so the button's
    // first state has to be worked out here.
    refresh();
}

QString AddEditDialog::name() const {
    return field_->text();
}

void AddEditDialog::setName(const QString& name) {
    field_->setText(name);
}

void AddEditDialog::confirm() {
    // The rule is checked again because confirm is public and can be called without the button.
    // The settling_ test keeps a second call from running onConfirm_ twice while the close is
    // pending.
    if (settling_ || !canConfirm(mode_, name())) return;
    const QString text = name();
    if (onConfirm_) onConfirm_(text);
    if (!settle_) {
        accept();
        return;
    }
    // Set before settle_ runs, so the lock already holds if the function calls back immediately or
    // confirm is entered again.
    settling_ = true;
    cancelButton_->setEnabled(false);
    refresh();
    // The close may be called after the sheet has been destroyed; the QPointer is null by then and
    // the call does nothing.
    QPointer<AddEditDialog> self(this);
    settle_([self] {
        if (self) self->accept();
    });
}

void AddEditDialog::refresh() {
    // Typing while settling also lands here, so without the settling_ test a key press would
    // enable the button again.
    const bool enabled = canConfirm(mode_, name()) && !settling_;
    confirmButton_->setEnabled(enabled);
    setProminent(confirmButton_, enabled);
}

} // namespace vl
