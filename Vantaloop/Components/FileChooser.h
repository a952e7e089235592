#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

namespace vl::kit {

enum class FileChooserMode {
    file,           // one existing file
    files,          // one or more existing files
    folder,         // one folder
    filesOrFolders, // any mix of files and folders; a selected folder is taken, not entered
    save,           // the name of a file to write, new or not
};

struct FileChooserSetup {
    FileChooserSetup(FileChooserMode chosen = FileChooserMode::file) : mode(chosen) {}

    FileChooserMode mode;
    QStringList nameFilters;
    QString folder;        // where it opens; the home folder when empty
    QString suggestedName; // save: the name offered
    // Free-standing at this window level when set; otherwise window-modal over its parent.
    std::optional<int> level;
};

// The app's one file chooser: Qt's own file dialog (never the platform's), shown at once without
// a nested event loop. `done` gets the paths the accepted dialog holds (a typed path, a double
// click or Open alike), or none when it is cancelled, closed or destroyed; exactly once, on the
// main thread. A path Qt reads with U+FFFD for bytes that are not UTF-8 comes back with the
// file's own bytes (see filenames::onDisk), except when saving: that path goes to Qt's file classes.
QFileDialog* chooseFiles(const FileChooserSetup& setup, QWidget* parent,
                         std::function<void(const QStringList& paths)> done);

} // namespace vl::kit
