#pragma once

#include "Store/SnapshotRecords.h"

#include <QWidget>

namespace vl {

// One window of the snapshot dialog: the application's icon (its entry's Icon=) and name, the files and
// folders it reopens with (each with a remove button), and buttons to add files or a folder.
class WindowSnapshotRow final : public QWidget {
    Q_OBJECT
public:
    WindowSnapshotRow(const WindowSnapshot& window, qreal fz, QWidget* parent = nullptr);

signals:
    void addFilesRequested();
    void addFolderRequested();
    void removePathRequested(int index);
};

} // namespace vl
