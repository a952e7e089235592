/*
 * Holds the place of a column at its measured size. Change signals from the model, the store and
 * the environment are gathered into one queued remeasure, which adopts a new size and reports a
 * changed height. When the panel gives no measurement, it asks once for the real column and stops
 * following.
 */
#include "Launcher/Panels/PanelColumnPlaceholder.h"

#include "Base/MainQueue.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/MainPanelView.h"
#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/PanelGeometry.h"
#include "Store/DatabaseManager.h"

namespace vl {

// Null when the panel cannot be measured, so check the result before placing it.
PanelColumnPlaceholder* PanelColumnPlaceholder::make(PanelEnvironment& env, qint64 panelId, QWidget* parent) {
    const auto size = MainPanelView::measuredSize(env, panelId);
    return size ? new PanelColumnPlaceholder(env, panelId, *size, parent) : nullptr;
}

PanelColumnPlaceholder::PanelColumnPlaceholder(PanelEnvironment& env, qint64 panelId, QSize size,
                                               QWidget* parent)
    : QWidget(parent), env_(env), panelId_(panelId), size_(size) {
    QSizePolicy policy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // As a column: its own width, at least the least column height.
    setFixedWidth(size_.width());
    setMinimumHeight(int(panelgeometry::kMinimumColumnHeight));
    // What changes a column's size; in bursts, so measured once per event-loop turn.
    const auto queue = [this] {
        if (queued_) return;
        queued_ = true;
        MainQueue::async(this, [this] {
            // Cleared before measuring, so a change signalled during remeasure queues another
            // turn.
            queued_ = false;
            remeasure();
        });
    };
    connect(&env_.dataManager(), &DataManager::changed, this, queue);
    connect(&env_.dataManager(), &DataManager::launcherModeChanged, this, queue);
    connect(&env_.store(), &DatabaseManager::panelsChanged, this, queue);
    connect(&env_, &PanelEnvironment::themeChanged, this, queue);
    connect(&env_, &PanelEnvironment::multiLineNamesChanged, this, queue);
}

void PanelColumnPlaceholder::remeasure() {
    // The signals stay connected after a failed measurement; this keeps wantsBuilding from being
    // emitted again.
    if (!measured_) return;
    const auto size = MainPanelView::measuredSize(env_, panelId_);
    if (!size) {
        measured_ = false;
        emit wantsBuilding();
        return;
    }
    if (*size == size_) return;
    const bool heightChanged = size->height() != size_.height();
    size_ = *size;
    setFixedWidth(size_.width());
    // sizeHint and heightForWidth answer from size_, so it must be updated before the layout asks
    // again.
    updateGeometry();
    if (heightChanged) emit reportedHeightChanged(size_.height());
}

} // namespace vl
