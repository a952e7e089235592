#include "Launcher/Panels/LauncherDropHandler.h"

#include "Launcher/Panels/LauncherDragPayload.h"

#include <QMimeData>

namespace vl {

namespace {

class SpotDropHandler final : public DropHandler {
public:
    SpotDropHandler(DropServices services, DropSpot spot)
        : services_(std::move(services)), spot_(std::move(spot)) {}

    bool canAccept(const QMimeData& data) const override {
        if (dragpayload::ownPayload(&data)) return true;
        return spot_.acceptsFiles && !dragpayload::droppedLocalPaths(&data).isEmpty();
    }

    bool perform(const QMimeData& data) override {
        DropInput input = dropInputOf(data);
        if (!spot_.acceptsFiles) input.paths.clear();
        switch (spot_.kind) {
        case DropSpot::Kind::appsColumn:
            return droptargets::dropOnAppsColumn(services_, input);
        case DropSpot::Kind::linkTile:
        case DropSpot::Kind::appsTile:
            return droptargets::dropOnLinkTile(
                services_, {spot_.panelId, spot_.targetIndex, int(spot_.targetOrderIndex)}, input);
        case DropSpot::Kind::mainPanelHeader:
        case DropSpot::Kind::mainPanelHint:
            return droptargets::dropOnMainPanel(services_, spot_.panelId, input);
        case DropSpot::Kind::subPanelHeader:
        case DropSpot::Kind::subPanelHint:
            return droptargets::dropOnSubPanel(services_, spot_.panelId, input);
        }
        return false;
    }

private:
    DropServices services_;
    DropSpot spot_;
};

} // namespace

DropInput dropInputOf(const QMimeData& data) {
    return {dragpayload::ownPayload(&data), dragpayload::droppedLocalPaths(&data)};
}

std::unique_ptr<DropHandler> makeLauncherDropHandler(const DropServices& services, const DropSpot& spot) {
    return std::make_unique<SpotDropHandler>(services, spot);
}

} // namespace vl
