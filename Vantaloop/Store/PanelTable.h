#pragma once

#include <QString>
#include <QtGlobal>

#include <QList>
#include <QSet>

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

// The widths a panel may have of its own, as the width dialog offers them.
inline constexpr double kMinPanelWidth = 100;
inline constexpr double kMaxPanelWidth = 400;

// A stored width held to that range (a damaged row may hold any number); none, the default
// width, for zero, a negative width or one that is no number.
std::optional<double> panelWidthInRange(double stored);

// Sub-panels whose chain of parents comes back to themselves (a damaged table): each of them,
// and only those in a loop, not the sub-panels hanging below one.
QSet<qint64> panelsInParentLoops(const QList<PanelTable>& panels);

} // namespace vl
