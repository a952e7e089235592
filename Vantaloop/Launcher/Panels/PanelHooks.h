#pragma once

#include "Launcher/Data/LinkData.h"
#include "Launcher/Panels/PanelDrop.h"
#include "Store/PanelTable.h"

#include <QString>

#include <functional>

class QWidget;

namespace vl {

// What the panel views ask of the launcher window and of the editing side. Every hook may
// stay empty; the views then leave that action out (or use the fallback named here).
struct PanelHooks {
    // Hides the launcher window with its fade (before a link opens).
    std::function<void()> hideLauncher;
    // Re-measures the launcher window, 0.1 s later when delayed.
    std::function<void(bool delayed)> updateLayout;
    // Opens a folder in the file manager. Empty: the launch service, on a worker.
    std::function<void(const QString& folder)> openFolder;

    // The one-line name dialog for a link's custom name, prefilled with `initial`;
    // `onConfirm` gets the typed text (the tile trims it and stores it).
    std::function<void(QWidget* host, const QString& initial, std::function<void(const QString&)> onConfirm)>
        editLinkName;
    // The web-link dialog for an existing web link.
    std::function<void(QWidget* host, const LinkData& link)> editWebLink;
    // The gear menu of a main panel or of a sub-panel (`panel.isSub`), below `anchor`.
    std::function<void(QWidget* anchor, const PanelTable& panel)> showPanelMenu;
    // The add-sub-panel button of a main panel.
    std::function<void(QWidget* host, const PanelTable& parent)> addSubPanel;
    // The drop target of one spot; made when a drag first enters it.
    DropHandlerFactory makeDropHandler;
    // A drag of a tile, panel or sub-panel began (the model's dragging flag).
    std::function<void()> dragStarted;
};

} // namespace vl
