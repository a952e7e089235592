#pragma once

#include "Launcher/Data/LinkData.h"
#include "Store/PanelTable.h"

#include <functional>

class QWidget;

namespace vl {

class PanelEnvironment;

// How the launcher's views make the panel columns and link tiles. Filled with the panel views;
// tests may replace an entry.
struct LauncherPanelFactory {
    // One main-panel column; it reports its content height through a signal
    // reportedHeightChanged(int) and its size hint.
    std::function<QWidget*(PanelEnvironment&, const PanelTable&, QWidget* parent)> mainPanel;
    // The apps column of panel editing.
    std::function<QWidget*(PanelEnvironment&, double maxPanelHeight, QWidget* parent)> appsPanel;
    // One tile of the search results; a click on it hides the launcher and opens the link.
    std::function<QWidget*(PanelEnvironment&, const LinkData&, bool selected, QWidget* parent)> searchTile;
    std::function<void(QWidget* tile, bool selected)> setTileSelected;
    // Gives a built tile another link (the grid reuses its tiles while the query changes).
    std::function<void(QWidget* tile, const LinkData& link)> setTileLink;

    static LauncherPanelFactory& shared();
};

} // namespace vl
