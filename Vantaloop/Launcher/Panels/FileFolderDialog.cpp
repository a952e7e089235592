/*
 * Lets the user choose one path, checks it on a worker and hands it on, with the sheet open until
 * that is done. choose() asks the picker, whose answer reaches pickFinished() through the main
 * queue; confirm() sends the check and the callback to the background, which ends in accept() or
 * pathRefused(). refresh() derives the buttons from selectedPath_ and isProcessing_, so it must
 * follow a change to either. Work that may outlive the sheet holds a QPointer and touches the
 * sheet only in main queue calls.
 */
#include "Launcher/Panels/FileFolderDialog.h"

#include "Base/FileNameBytes.h"
#include "Base/Localization.h"
#include "Base/MainQueue.h"
#include "Components/FileChooser.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Panels/EditingPrompts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QThreadPool>
#include <QVBoxLayout>

namespace vl {

namespace {

bool isFolder(FileFolderDialogMode mode) {
    return mode == FileFolderDialogMode::folder;
}

// An empty answer means the user cancelled and gives neither path nor error, which pickFinished()
// takes as no change. Of several chosen paths only the first counts.
void pickWithFileChooser(FileFolderDialogMode mode, QWidget* parent,
                         std::function<void(FileFolderDialog::PickResult)> done) {
    kit::chooseFiles(
        {isFolder(mode) ? kit::FileChooserMode::folder : kit::FileChooserMode::file}, parent,
        [done](const QStringList& chosen) {
            done({chosen.isEmpty() ? std::nullopt : std::optional(chosen.first()), std::nullopt});
        });
}

} // namespace

// An empty picker or background is replaced by a default, so choose() and confirm() can call the
// members without testing them.
FileFolderDialog::FileFolderDialog(FileFolderDialogMode mode, std::function<void(const QString&)> onAdd,
                                   QWidget* parent, Picker picker, Background background)
    : LauncherSheet(localized("launcher.dialog.add.title"), 400, parent), mode_(mode),
      onAdd_(std::move(onAdd)), picker_(picker ? std::move(picker) : Picker(pickWithFileChooser)),
      background_(background ? std::move(background) : Background([](std::function<void()> work) {
          QThreadPool::globalInstance()->start(work);
      })) {
    auto* pathRow = new QHBoxLayout;
    pathRow->setSpacing(10);
    pathField_ = new QLineEdit(this);
    pathField_->setPlaceholderText(localized(isFolder(mode) ? "launcher.add.folder.dialog.folder_path"
                                                            : "launcher.add.file.dialog.file_path"));
    // Filled by the chooser only: drawn flat, without the frame and field colour of an input.
    pathField_->setReadOnly(true);
    pathField_->setFrame(false);
    pathField_->setFocusPolicy(Qt::NoFocus);
    QPalette flat = pathField_->palette();
    flat.setColor(QPalette::Base, flat.color(QPalette::Window));
    pathField_->setPalette(flat);
    pathRow->addWidget(pathField_, 1);
    chooseButton_ = LauncherSheet::addButton(
        pathRow, localized(isFolder(mode) ? "launcher.add.folder.dialog.choose_folder"
                                          : "launcher.add.file.dialog.choose_file"));
    chooseButton_->setDefault(true);
    body()->addLayout(pathRow);

    const ButtonRow buttons = addButtonRow(QString(), localized("quova.message.add"));
    cancelButton_ = buttons.cancel;
    addButton_ = buttons.confirm;

    connect(chooseButton_, &QPushButton::clicked, this, &FileFolderDialog::choose);
    connect(addButton_, &QPushButton::clicked, this, &FileFolderDialog::confirm);
    refresh();
}

// Existence is tested first, because a missing path is not a folder either and would get the wrong
// message in folder mode. In file mode whatever exists and is not a folder passes. The result is a
// key, which pathRefused() localizes.
std::optional<QString> FileFolderDialog::checkPath(FileFolderDialogMode mode, const QString& path) {
    blockingwork::note();
    const filenames::Status info = filenames::status(path);
    if (!info.exists) return QStringLiteral("launcher.error.path_not_exists");
    if (isFolder(mode) && !info.isDir) return QStringLiteral("launcher.error.path_not_folder");
    if (!isFolder(mode) && info.isDir) return QStringLiteral("launcher.error.path_not_file");
    return std::nullopt;
}

void FileFolderDialog::choose() {
    // The flag keeps a second click from opening another chooser until pickFinished() has cleared
    // it.
    if (isProcessing_ || isShowingPicker_) return;
    isShowingPicker_ = true;
    QPointer<FileFolderDialog> self(this);
    picker_(mode_, this, [self](PickResult result) {
        // The sheet can be gone when the picker answers, and again by the time the queued call
        // runs, so self is tested both times.
        if (self)
            MainQueue::async(self, [self, result] {
                if (self) self->pickFinished(result);
            });
    });
}

// An error wins over a path. After an error or a cancel the earlier selection stays, so Add
// remains usable if a path had been chosen before.
void FileFolderDialog::pickFinished(const PickResult& result) {
    isShowingPicker_ = false;
    if (result.error) {
        const char* key =
            isFolder(mode_) ? "launcher.error.select_folder_failed" : "launcher.error.select_file_failed";
        editingprompts::showError(localized(key).arg(*result.error));
    } else if (result.path && !result.path->isEmpty()) {
        selectedPath_ = *result.path;
        // The field gets a display form only; the check and onAdd use selectedPath_, which keeps
        // the path as the chooser gave it.
        pathField_->setText(filenames::shown(selectedPath_));
    }
    refresh();
}

void FileFolderDialog::confirm() {
    // One add at a time: the button stays off until the sheet has closed.
    if (selectedPath_.isEmpty() || isProcessing_) return;
    isProcessing_ = true;
    refresh();
    // The path is checked off the main thread too; Add stays off until the answer comes.
    QPointer<FileFolderDialog> self(this);
    // Mode, callback and path are captured as copies, so the worker reads no member of a sheet
    // that may be destroyed meanwhile.
    background_([self, mode = mode_, onAdd = onAdd_, path = selectedPath_] {
        if (const auto problem = checkPath(mode, path)) {
            MainQueue::async([self, problem = *problem] {
                if (self) self->pathRefused(problem);
            });
            return;
        }
        // Runs on the worker, so the callback must not touch widgets directly. The sheet is closed
        // only after it returns, and isProcessing_ stays set so that no second add can start
        // before then.
        if (onAdd) onAdd(path);
        MainQueue::async([self] {
            if (self) self->accept();
        });
    });
}

// The buttons are back on before the error is shown. The refused path stays selected, so the user
// can try it again or choose another.
void FileFolderDialog::pathRefused(const QString& problem) {
    isProcessing_ = false;
    refresh();
    editingprompts::showError(localized(problem));
}

void FileFolderDialog::refresh() {
    chooseButton_->setEnabled(!isProcessing_);
    cancelButton_->setEnabled(!isProcessing_);
    const bool canAdd = !selectedPath_.isEmpty() && !isProcessing_;
    addButton_->setEnabled(canAdd);
    setProminent(addButton_, canAdd);
    // Until a path is chosen the Return key belongs to the choose button; after that it gives up
    // the default.
    chooseButton_->setDefault(selectedPath_.isEmpty());
}

} // namespace vl
