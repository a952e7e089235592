#pragma once

#include "Store/SpaceTable.h"

#include <QList>

namespace vl {

// The snapshot engine: mirrors the store's snapshot list and restores layouts.
class SpaceManager {
public:
    static SpaceManager& shared();

    // The snapshots menus show, by order index.
    QList<SpaceTable> availableSpaces() const;
    void restoreSpace(const SpaceTable& space);

private:
    SpaceManager() = default;
};

} // namespace vl
