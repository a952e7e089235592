#pragma once

#include "Launcher/Panels/LauncherSheet.h"

#include <functional>
#include <optional>

class QLineEdit;

namespace vl {

enum class FileFolderDialogMode { file, folder };

// The sheet that adds one file or folder link: the path comes from the chooser only, is checked
// on confirm and handed to onAdd, both off the main thread; the sheet closes after onAdd returns.
class FileFolderDialog final : public LauncherSheet {
    Q_OBJECT
public:
    // What the chooser answers: a path, nothing (cancelled) or an error text.
    struct PickResult {
        std::optional<QString> path;
        std::optional<QString> error;
    };
    using Picker =
        std::function<void(FileFolderDialogMode, QWidget* parent, std::function<void(PickResult)>)>;
    // Runs the check and onAdd off the main thread (a pool thread unless tests run it in place).
    using Background = std::function<void(std::function<void()>)>;

    FileFolderDialog(FileFolderDialogMode mode, std::function<void(const QString& path)> onAdd,
                     QWidget* parent = nullptr, Picker picker = {}, Background background = {});

    // The message key of a path that cannot be added in this mode, or nothing. Looks at the
    // file: for workers.
    static std::optional<QString> checkPath(FileFolderDialogMode mode, const QString& path);

    FileFolderDialogMode mode() const { return mode_; }
    const QString& selectedPath() const { return selectedPath_; }
    bool isProcessing() const { return isProcessing_; }
    QLineEdit* pathField() const { return pathField_; }
    QPushButton* chooseButton() const { return chooseButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* addButton() const { return addButton_; }

    void choose();
    void pickFinished(const PickResult& result);
    void confirm();

private:
    void refresh();
    // The worker's check refused the path: told, and Add is on again.
    void pathRefused(const QString& problem);

    FileFolderDialogMode mode_;
    std::function<void(const QString&)> onAdd_;
    Picker picker_;
    Background background_;
    QString selectedPath_;
    bool isShowingPicker_ = false;
    bool isProcessing_ = false;
    QLineEdit* pathField_;
    QPushButton* chooseButton_;
    QPushButton* cancelButton_;
    QPushButton* addButton_;
};

} // namespace vl
