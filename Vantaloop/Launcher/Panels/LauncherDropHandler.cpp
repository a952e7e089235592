#include "Launcher/Panels/LauncherDropHandler.h"

#include "Base/FileNameBytes.h"
#include "Base/MainQueue.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/LauncherDragPayload.h"

#include <QMimeData>
#include <QPointer>
#include <QThreadPool>

namespace vl {

namespace {

// One look at a time, so the answers, and the drops with them, come in the order dropped.
// Never destroyed: a look may still run while the process exits.
QThreadPool& dropLooks() {
    static QThreadPool* const pool = [] {
        auto* serial = new QThreadPool;
        serial->setMaxThreadCount(1);
        return serial;
    }();
    return *pool;
}

class SpotDropHandler final : public DropHandler {
public:
    SpotDropHandler(DropServices services, DropSpot spot)
        : services_(std::move(services)), spot_(std::move(spot)) {}

    // Asked while the drag moves: decided from the drag data, never from the files.
    bool canAccept(const QMimeData& data) const override {
        if (dragpayload::ownPayload(&data)) return true;
        // A refused path is taken too, so that its refusal is told when it is dropped.
        return spot_.acceptsFiles && (!dragpayload::offeredLocalPaths(&data).isEmpty() ||
                                      !dragpayload::refusedLocalPaths(&data).isEmpty());
    }

    bool perform(const QMimeData& data) override {
        std::optional<QString> payload = dragpayload::ownPayload(&data);
        if (spot_.acceptsFiles)
            for (const QString& refused : dragpayload::refusedLocalPaths(&data))
                filenames::refusedForNul(refused, QStringLiteral("a dropped file"));
        const QStringList offered =
            spot_.acceptsFiles ? dragpayload::offeredLocalPaths(&data) : QStringList();
        if (offered.isEmpty()) return place(services_, spot_, {std::move(payload), {}});
        // Which paths exist, and what each is, is learned on a worker; the drop is placed when
        // the answer comes. A path gone by then is left out, as a missing one always was.
        // This handler ends with the drop: the answer holds on to copies and to the model.
        QPointer<QObject> model(&services_.model);
        DropSpot spot; // where it goes, without the view's closures
        spot.kind = spot_.kind;
        spot.panelId = spot_.panelId;
        spot.targetIndex = spot_.targetIndex;
        spot.targetOrderIndex = spot_.targetOrderIndex;
        spot.targetPath = spot_.targetPath;
        dropLooks().start([services = services_, spot, payload, offered, model] {
            QList<DroppedPath> found = droptargets::lookAtDroppedPaths(offered);
            MainQueue::async([services, spot, payload, model, found = std::move(found)] {
                if (model) place(services, spot, {payload, found});
            });
        });
        return true;
    }

private:
    static bool place(const DropServices& services, const DropSpot& spot, const DropInput& input) {
        switch (spot.kind) {
        case DropSpot::Kind::appsColumn:
            return droptargets::dropOnAppsColumn(services, input);
        case DropSpot::Kind::linkTile:
        case DropSpot::Kind::appsTile:
            return droptargets::dropOnLinkTile(
                services, {spot.panelId, spot.targetIndex, int(spot.targetOrderIndex), spot.targetPath},
                input);
        case DropSpot::Kind::mainPanelHeader:
        case DropSpot::Kind::mainPanelHint:
            return droptargets::dropOnMainPanel(services, spot.panelId, input);
        case DropSpot::Kind::subPanelHeader:
        case DropSpot::Kind::subPanelHint:
            return droptargets::dropOnSubPanel(services, spot.panelId, input);
        }
        return false;
    }

private:
    DropServices services_;
    DropSpot spot_;
};

} // namespace

std::unique_ptr<DropHandler> makeLauncherDropHandler(const DropServices& services, const DropSpot& spot) {
    return std::make_unique<SpotDropHandler>(services, spot);
}

bool waitForDropLooks(int msecs) {
    return dropLooks().waitForDone(msecs);
}

} // namespace vl
