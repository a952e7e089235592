#pragma once

#include "Launcher/Panels/FileFolderDialog.h"
#include "Store/PanelTable.h"

#include <functional>

class QMenu;

namespace vl {

// The gear menu of a main panel (seven entries) or of a sub-panel (no custom width), in panel-
// editing mode. Each entry calls one of these; the caller opens the dialogs.
struct PanelMenuActions {
    std::function<void(FileFolderDialogMode)> addPath;
    std::function<void()> addWeb;
    std::function<void()> toggleVisibility;
    std::function<void()> rename;
    std::function<void()> customWidth;
    std::function<void()> remove;
};

namespace panelmenu {

// The entries' texts in order, "-" for a separator (for tests and the menu itself).
QStringList entryKeys(const PanelTable& panel);
void build(QMenu& menu, const PanelTable& panel, const PanelMenuActions& actions);

} // namespace panelmenu
} // namespace vl
