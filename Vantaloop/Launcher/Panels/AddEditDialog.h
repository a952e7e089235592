#pragma once

#include "Launcher/Panels/LauncherSheet.h"

#include <functional>

class QLineEdit;

namespace vl {

enum class AddEditDialogMode { addMainPanel, addSubPanel, editPanel, editLink, editSpace, duplicateSpace };

// The one-line name sheet: a new panel's or sub-panel's name, a panel's new name, a link's own
// name, a snapshot's name. It only edits the text and hands it, untrimmed, to onConfirm.
class AddEditDialog final : public LauncherSheet {
    Q_OBJECT
public:
    struct Texts {
        const char* title;
        const char* field;
        const char* confirm;
    };
    static Texts textsFor(AddEditDialogMode mode);
    // Only editLink may confirm an empty name (it removes the link's own name).
    static bool canConfirm(AddEditDialogMode mode, const QString& name);

    AddEditDialog(AddEditDialogMode mode, const QString& name, std::function<void(const QString&)> onConfirm,
                  QWidget* parent = nullptr);
    // Handed the sheet's close after onConfirm ran, to run once what it wrote is committed; the
    // buttons are off meanwhile. Without one the sheet closes at once.
    using Settle = std::function<void(std::function<void()> close)>;
    void setSettle(Settle settle) { settle_ = std::move(settle); }

    AddEditDialogMode mode() const { return mode_; }
    QString name() const;
    void setName(const QString& name);
    QLineEdit* field() const { return field_; }
    QPushButton* confirmButton() const { return confirmButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    void confirm();

private:
    void refresh();

    AddEditDialogMode mode_;
    std::function<void(const QString&)> onConfirm_;
    Settle settle_;
    bool settling_ = false;
    QLineEdit* field_;
    QPushButton* cancelButton_;
    QPushButton* confirmButton_;
};

} // namespace vl
