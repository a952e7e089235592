#include "Space/SpaceManager.h"

#include "Base/Debug.h"
#include "Store/DatabaseManager.h"

#include <algorithm>

namespace vl {

SpaceManager& SpaceManager::shared() {
    static SpaceManager instance;
    return instance;
}

QList<SpaceTable> SpaceManager::availableSpaces() const {
    QList<SpaceTable> spaces = DatabaseManager::shared().spaces();
    std::stable_sort(spaces.begin(), spaces.end(),
                     [](const SpaceTable& a, const SpaceTable& b) { return a.orderIndex < b.orderIndex; });
    return spaces;
}

void SpaceManager::restoreSpace(const SpaceTable& space) {
    Debug::log("Snapshot restore requested for snapshot " + QString::number(space.id));
}

} // namespace vl
