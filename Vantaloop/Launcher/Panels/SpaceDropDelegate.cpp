/*
 * Turns a snapshot drag into a new stored order: the id travels as text in the drag item,
 * dropEntered() parses it back, and spacesAfterDragOver() works out the list that goes to the
 * manager.
 */
#include "Launcher/Panels/SpaceDropDelegate.h"

#include "Launcher/Panels/LauncherDragPayload.h"
#include "Space/SpaceManager.h"

#include <QMimeData>

#include <algorithm>

namespace vl {

QMimeData* spaceDragPayload(const SpaceTable& space, bool isSorting) {
    if (!isSorting) return new QMimeData;
    return dragpayload::makeMimeData(QString::number(space.id));
}

std::optional<QList<SpaceTable>> spacesAfterDragOver(const QList<SpaceTable>& items, qint64 draggedId,
                                                     qint64 targetId) {
    if (draggedId == targetId) return std::nullopt;
    const auto indexOf = [&items](qint64 id) {
        const auto found = std::find_if(items.begin(), items.end(),
                                        [id](const SpaceTable& space) { return space.id == id; });
        return found == items.end() ? qsizetype(-1) : qsizetype(found - items.begin());
    };
    const qsizetype from = indexOf(draggedId);
    const qsizetype to = indexOf(targetId);
    if (from < 0 || to < 0) return std::nullopt;
    // With ids 1, 2, 3, dragging 1 onto 3 takes index 0 out and inserts at 2, giving 2, 3, 1;
    // dragging 3 onto 1 gives 3, 1, 2.
    QList<SpaceTable> result = items;
    // The target's index from before the removal: forward moves land after the target.
    result.insert(to, result.takeAt(from));
    return result;
}

bool SpaceDropDelegate::dropEntered(const QMimeData* data) {
    if (!isSorting_) return false;
    const std::optional<QString> text = dragpayload::ownPayload(data);
    if (!text) return false;
    const std::optional<qint64> dragged = dragpayload::parseId(*text);
    if (!dragged) return false;
    // No new order, as when a tile is dragged over itself, stores nothing, yet the payload still
    // counts as ours and the answer is true.
    if (auto order = spacesAfterDragOver(manager_.spaces(), *dragged, itemId_))
        manager_.reorderSpaces(std::move(*order));
    return true;
}

} // namespace vl
