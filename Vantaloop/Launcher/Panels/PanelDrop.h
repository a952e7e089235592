#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

class QMimeData;
class QWidget;

namespace vl {

// Where something is dropped on the panel views, with what the host asks of a drop there.
struct DropSpot {
    enum class Kind {
        linkTile,        // a tile of a main panel or sub-panel
        mainPanelHeader, // the header of a main panel (with the hover highlight)
        mainPanelHint,   // the hint of an empty main panel
        subPanelHeader,  // the title row of a sub-panel (with the hover highlight)
        subPanelHint,    // the hint of an empty sub-panel
        appsColumn,      // the apps column as a whole
        appsTile,        // a tile of the apps column
    };
    Kind kind = Kind::linkTile;
    qint64 panelId = -1;         // the panel or sub-panel dropped on; -1 for the apps column
    int targetIndex = 0;         // tiles: position in the panel's list, hidden links counted
    qint64 targetOrderIndex = 0; // tiles: the link's order index (0 in the apps column)
    QString targetPath;          // tiles: the link's path
    bool acceptsFiles = true;    // file URLs besides text (the apps column takes text only)
    // Tiles: a link of the same panel moved from one position to another.
    std::function<void(int from, int to)> onReorder;
    // Tiles: a link of another panel placed here.
    std::function<void(const QString& path, qint64 orderIndex)> onMoveToPanel;
    // Headers: the drag hover highlight on or off.
    std::function<void(bool hovered)> onHoverChanged;
    // Headers: a drop ended there.
    std::function<void()> onDragEnded;
};

// What a drop target does; made by the editing side for each spot (PanelHooks).
class DropHandler {
public:
    virtual ~DropHandler() = default;
    virtual bool canAccept(const QMimeData& data) const = 0;
    virtual void entered(const QMimeData& data) { Q_UNUSED(data); }
    virtual void exited() {}
    // True when the drop was taken.
    virtual bool perform(const QMimeData& data) = 0;
};

using DropHandlerFactory = std::function<std::unique_ptr<DropHandler>(const DropSpot& spot)>;

} // namespace vl
