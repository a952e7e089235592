#pragma once

#include "Launcher/Panels/PanelDrop.h"

#include <memory>
#include <optional>

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;

namespace vl {

class PanelEnvironment;

// Hands a widget's drag events to the drop handler of its spot. The handler is made when a
// drag first enters, so views with many tiles make none until something is dragged. A new spot
// while a drag hovers (the model published) keeps the hover: the next event uses the new spot.
class PanelDropForwarder {
public:
    explicit PanelDropForwarder(PanelEnvironment& env) : env_(env) {}

    void setSpot(DropSpot spot);
    const std::optional<DropSpot>& spot() const { return spot_; }
    void clear();

    void dragEnter(QDragEnterEvent* event);
    void dragMove(QDragMoveEvent* event);
    void dragLeave(QDragLeaveEvent* event);
    void drop(QDropEvent* event);

private:
    DropHandler* handler();
    bool offers(const QDropEvent& event) const;

    PanelEnvironment& env_;
    std::optional<DropSpot> spot_;
    std::unique_ptr<DropHandler> handler_;
    bool hovering_ = false;
};

} // namespace vl
