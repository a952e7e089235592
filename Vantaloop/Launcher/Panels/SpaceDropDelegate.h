#pragma once

#include "Store/SpaceTable.h"

#include <QList>

#include <functional>
#include <optional>

class QMimeData;

namespace vl {

class SpaceManager;

// The drag item of a snapshot tile: the snapshot's id as decimal text while the snapshots are
// being sorted; an empty item otherwise, so that no reorder can follow from it.
QMimeData* spaceDragPayload(const SpaceTable& space, bool isSorting);

// The order once the dragged snapshot takes the target's place: moving forward it lands after
// the target, moving backward before it. None when either id is missing or they are the same.
std::optional<QList<SpaceTable>> spacesAfterDragOver(const QList<SpaceTable>& items, qint64 draggedId,
                                                     qint64 targetId);

// A snapshot tile as a drop target: while sorting, a dragged snapshot entering the tile is
// moved to its place at once and the new order is stored. The drop itself changes nothing.
class SpaceDropDelegate {
public:
    SpaceDropDelegate(SpaceManager& manager, qint64 itemId) : manager_(manager), itemId_(itemId) {}

    void setSorting(bool sorting) { isSorting_ = sorting; }
    // Outside sorting the tiles refuse drops.
    bool validateDrop() const { return isSorting_; }
    // Reorders when the item is one of our snapshot payloads; answers whether it was one.
    bool dropEntered(const QMimeData* data);

private:
    SpaceManager& manager_;
    qint64 itemId_;
    bool isSorting_ = false;
};

} // namespace vl
