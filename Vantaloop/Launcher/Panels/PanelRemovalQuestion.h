#pragma once

#include "Launcher/Data/DataManager.h"
#include "Store/PanelTable.h"

#include <QList>
#include <QString>

namespace vl {

// The question asked before a panel is removed: its title names the panel; a panel with
// sub-panels adds a message naming them and the number of links that go with them all.
struct PanelRemovalQuestion {
    QString title;
    QString message; // empty for a panel without sub-panels

    static PanelRemovalQuestion of(const PanelTable& panel, const QList<PanelTable>& panels,
                                   const LinkMap& links);
};

} // namespace vl
