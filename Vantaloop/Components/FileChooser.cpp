#include "Components/FileChooser.h"

#include "Base/FileNameBytes.h"
#include "Components/ThemeIconGuard.h"
#include "Components/WindowLevel.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QItemSelectionModel>

#include <memory>
#include <optional>
#include <utility>

namespace vl::kit {

namespace {

using Mode = FileChooserMode;

// Qt's dialog, whose accept() also takes what Qt's own checks cannot: a selected folder among
// files, and names that are not UTF-8 (Qt reads them with U+FFFD, a name no file has).
class ChooserDialog final : public QFileDialog {
public:
    ChooserDialog(Mode mode, QWidget* parent) : QFileDialog(parent), mode_(mode) {
        setOption(QFileDialog::DontUseNativeDialog);
        switch (mode) {
        case Mode::file:
            setFileMode(QFileDialog::ExistingFile);
            break;
        case Mode::files:
        case Mode::filesOrFolders:
            setFileMode(QFileDialog::ExistingFiles);
            break;
        case Mode::folder:
            setFileMode(QFileDialog::Directory);
            setOption(QFileDialog::ShowDirsOnly);
            break;
        case Mode::save:
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
            break;
        }
        if (mode == Mode::filesOrFolders)
            for (auto* view : findChildren<QAbstractItemView*>())
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }

    // What the accepted dialog holds, read once it has closed.
    QStringList chosen() const {
        if (chosen_) return *chosen_;
        QStringList paths = selectedFiles();
        if (mode_ != Mode::save)
            for (QString& path : paths)
                path = filenames::onDisk(path);
        return paths;
    }
    // What it holds, less the paths that hold a NUL (a typed or pasted name), each refused with a line.
    QStringList taken() const {
        QStringList paths = chosen();
        paths.removeIf([](const QString& path) {
            return filenames::refusedForNul(path, QStringLiteral("a chosen file"));
        });
        return paths;
    }

    void accept() override {
        if (mode_ == Mode::filesOrFolders) {
            chosen_ = selectedRows();
            QDialog::accept();
            return;
        }
        if (mode_ != Mode::save) {
            const QStringList paths = chosen();
            if (!paths.isEmpty() && keepBytes(paths)) {
                chosen_ = paths;
                QDialog::accept();
                return;
            }
        }
        // Qt's own rules: a folder is entered, a missing name is told.
        QFileDialog::accept();
    }

private:
    // The selected rows as they are, folders included; what is typed when none is selected.
    QStringList selectedRows() const {
        QStringList seen;
        for (auto* view : findChildren<QAbstractItemView*>(QStringLiteral("listView"))) {
            const auto rows =
                view->selectionModel() ? view->selectionModel()->selectedRows() : QModelIndexList{};
            for (const QModelIndex& index : rows) {
                const QString path = filenames::onDisk(index.data(QFileSystemModel::FilePathRole).toString());
                if (!path.isEmpty() && !seen.contains(path)) seen << path;
            }
        }
        if (seen.isEmpty())
            for (const QString& typed : selectedFiles())
                if (const QString path = filenames::onDisk(typed); filenames::status(path).exists)
                    seen << path;
        return seen;
    }

    // Paths with bytes that are not UTF-8, each an existing file or folder as the mode asks.
    bool keepBytes(const QStringList& paths) const {
        bool raw = false;
        for (const QString& path : paths) {
            const filenames::Status info = filenames::status(path);
            if (!info.exists || info.isDir != (mode_ == Mode::folder)) return false;
            raw = raw || filenames::keepsRawBytes(path);
        }
        return raw;
    }

    Mode mode_;
    std::optional<QStringList> chosen_;
};

} // namespace

QFileDialog* chooseFiles(const FileChooserSetup& setup, QWidget* parent,
                         std::function<void(const QStringList& paths)> done) {
    auto* dialog = newFileDialog<ChooserDialog>([](ChooserDialog&) {}, setup.mode, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!setup.nameFilters.isEmpty()) dialog->setNameFilters(setup.nameFilters);
    // Not the working folder the app was started from.
    const QDir folder(setup.folder.isEmpty() ? QDir::homePath() : setup.folder);
    dialog->setDirectory(folder);
    if (!setup.suggestedName.isEmpty()) dialog->selectFile(folder.filePath(setup.suggestedName));

    auto answer = std::make_shared<std::function<void(const QStringList&)>>(std::move(done));
    auto reply = [answer](const QStringList& paths) {
        if (*answer) std::exchange(*answer, nullptr)(paths);
    };
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, reply](int result) {
        reply(result == QDialog::Accepted ? dialog->taken() : QStringList());
    });
    QObject::connect(dialog, &QObject::destroyed, [reply] { reply({}); });

    if (setup.level) {
        dialog->setWindowModality(Qt::NonModal);
        WindowLevel::set(dialog, *setup.level);
        dialog->show();
        dialog->raise();
        dialog->activateWindow();
    } else {
        dialog->open();
    }
    return dialog;
}

} // namespace vl::kit
