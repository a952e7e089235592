#pragma once

#include "Launcher/Panels/PanelActions.h"

#include <QObject>

class QWidget;

namespace vl {

class PanelEnvironment;
struct PanelTable;

// The editing side of the panel views: fills their hooks with the name, web-link, file and
// width dialogs, the panel menus and the drop targets. Lives as a child of the environment.
class PanelEditing final : public QObject {
    Q_OBJECT
public:
    static PanelEditing* install(PanelEnvironment& env);

    PanelActions& actions() { return actions_; }
    void showPanelMenu(QWidget* anchor, const PanelTable& panel);
    void openFileFolderDialog(QWidget* host, FileFolderDialogMode mode, qint64 panelId);
    void openWebDialog(QWidget* host, qint64 panelId);
    void openRenameDialog(QWidget* host, const PanelTable& panel);
    void openWidthDialog(QWidget* host, const PanelTable& panel);
    void openAddSubPanelDialog(QWidget* host, const PanelTable& parent);

private:
    explicit PanelEditing(PanelEnvironment& env);
    // Keeps clicks outside the launcher window from hiding it while the sheet is up.
    void track(QDialog* dialog);

    PanelEnvironment& env_;
    PanelActions actions_;
};

} // namespace vl
