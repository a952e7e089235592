#pragma once

#include <QSize>
#include <QWidget>

namespace vl {

class PanelEnvironment;

// Stands in the launcher's panel row for a main panel's column not built yet: as wide and as
// tall as the column (measured from the model and the store), drawn empty. A row of hundreds
// of panels builds the columns in or near view at once and these for the others, so that its
// size and scroll range are right from its first paint; the row makes them real later. It
// follows the model, the store and the theme as a column does, and reports its height the same
// way.
class PanelColumnPlaceholder final : public QWidget {
    Q_OBJECT
public:
    // Only for a panel whose size can be measured (MainPanelView::measuredSize).
    static PanelColumnPlaceholder* make(PanelEnvironment& env, qint64 panelId, QWidget* parent);

    qint64 panelId() const { return panelId_; }

    QSize sizeHint() const override { return size_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override { return size_.height(); }

signals:
    void reportedHeightChanged(int height);
    // The panel can no longer be measured without its column: it wants building.
    void wantsBuilding();

private:
    PanelColumnPlaceholder(PanelEnvironment& env, qint64 panelId, QSize size, QWidget* parent);
    void remeasure();

    PanelEnvironment& env_;
    qint64 panelId_;
    QSize size_;
    bool measured_ = true; // false once the panel came to show sub-panels: it wants its column
    bool queued_ = false;
};

} // namespace vl
