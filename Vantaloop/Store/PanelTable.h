#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vl {

// One launcher panel: a top-level panel, or a sub-panel shown inside its parent.
struct PanelTable {
    qint64 id = 0;
    QString name;
    bool isSub = false;
    std::optional<qint64> parentId;
    qint64 orderIndex = 0;
    std::optional<double> panelWidth; // absent: the launcher's default width
    bool isVisible = true;
};

} // namespace vl
