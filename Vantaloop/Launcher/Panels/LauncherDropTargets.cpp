/*
 * Turns a finished drop into changes of the data model or the store. Paths are first sorted into
 * folders, applications and files by lookAtDroppedPaths on a worker; the function for the spot
 * then gets them together with the payload text. The payload is tried first. On a panel a payload
 * that is acted on ends the drop, while a link tile goes on to the paths as well.
 */
#include "Launcher/Panels/LauncherDropTargets.h"

#include "Base/FileNameBytes.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Data/DataManager.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Store/DatabaseManager.h"

namespace vl::droptargets {

namespace {

constexpr qint64 kApps = DataManager::APPS_PANEL_ID;

void updateLayout(const DropServices& services) {
    if (services.updateLayout) services.updateLayout();
}

// A path the model has no record of gives false, so callers let it through like an application.
bool isNonApplicationLink(const DataManager& model, const QString& path) {
    const auto record = model.link(path);
    return record && record->linkType != LinkType::application;
}

// A link dragged onto a panel's free area goes to the panel's end.
bool moveToPanelEnd(const DropServices& services, qint64 panelId, const dragpayload::AppPayload& app) {
    // Already in this panel: the drop counts as taken, but the link keeps its place.
    if (app.sourcePanelId == panelId) return true;
    services.model.moveLink(app.path, panelId, 0, true);
    updateLayout(services);
    return true;
}

// Files and folders dropped on a panel's free area are appended; nothing readable is a refusal.
bool appendPaths(const DropServices& services, qint64 panelId, const DropInput& input) {
    if (input.paths.isEmpty()) return false;
    for (const DroppedPath& dropped : input.paths) {
        // Folders alone are told apart here; a .desktop file is added through addFileLink like any
        // other file.
        if (dropped.kind == LinkType::folder)
            services.model.addFolderLink(dropped.path, panelId);
        else
            services.model.addFileLink(dropped.path, panelId);
    }
    return true;
}

} // namespace

QList<DroppedPath> lookAtDroppedPaths(const QStringList& offered) {
    QList<DroppedPath> found;
    for (const QString& path : offered) {
        blockingwork::note();
        const filenames::Status info = filenames::status(path);
        if (!info.exists) continue;
        LinkType kind = LinkType::file;
        // The directory test comes first, so a directory named "x.desktop" is a folder, not an
        // application.
        if (info.isDir)
            kind = LinkType::folder;
        else if (path.endsWith(QStringLiteral(".desktop"), Qt::CaseInsensitive))
            kind = LinkType::application;
        found.append({path, kind});
    }
    return found;
}

bool dropOnAppsColumn(const DropServices& services, const DropInput& input) {
    const auto app = input.payload ? dragpayload::parseAppPayload(*input.payload) : std::nullopt;
    // Anything but an app payload, dropped files included, is taken without effect rather than
    // refused.
    if (!app) return true;
    if (isNonApplicationLink(services.model, app->path)) return false;
    services.model.moveLink(app->path, kApps, 0, true);
    updateLayout(services);
    return true;
}

bool dropOnLinkTile(const DropServices& services, const LinkTileTarget& target, const DropInput& input) {
    DataManager& model = services.model;
    if (const auto app = input.payload ? dragpayload::parseAppPayload(*input.payload) : std::nullopt) {
        if (app->sourcePanelId == target.panelId) {
            // A reorder inside the panel; the apps column keeps its own order.
            if (target.panelId != kApps) {
                // The payload carries no position, so the link's current index is looked up by its
                // path. Dragging the third link onto the first calls reorderLink with 2 and 0; a
                // link no longer in the panel moves nothing.
                const QList<LinkData> links = model.linksInPanel(target.panelId);
                for (int i = 0; i < links.size(); ++i) {
                    if (links[i].path != app->path) continue;
                    model.reorderLink(target.panelId, i, target.index);
                    break;
                }
            }
        } else {
            // Refused before anything is changed, and the drop's paths are then not looked at
            // either.
            if (target.panelId == kApps && isNonApplicationLink(model, app->path)) return false;
            if (target.panelId == kApps)
                model.moveLink(app->path, kApps, 0, true);
            else
                model.moveLink(app->path, target.panelId, target.orderIndex + 1, false);
            updateLayout(services);
        }
    }
    if (input.paths.isEmpty()) return true;
    QList<NewLinkRow> rows;
    for (const auto& [path, kind] : input.paths) {
        if (target.panelId != kApps) {
            rows.append({path, kind});
            continue;
        }
        // Only applications join the apps list, and only by leaving their panel: the list
        // itself has no rows in the store.
        const auto record = model.link(path);
        // A path without a record, or one already in the apps list, is passed over silently; the
        // drop still counts as taken.
        if (kind == LinkType::application && record && record->panelId != kApps)
            model.moveLink(path, kApps, 0, true);
    }
    // The rows are gathered first and inserted in one call, in the order dropped, so the tile's
    // order index is applied once for the whole group.
    if (!rows.isEmpty()) model.insertLinksAt(rows, target.panelId, target.orderIndex + 1, target.path);
    updateLayout(services);
    return true;
}

bool dropOnMainPanel(const DropServices& services, qint64 panelId, const DropInput& input) {
    if (input.payload) {
        const QString& text = *input.payload;
        if (const auto app = dragpayload::parseAppPayload(text))
            return moveToPanelEnd(services, panelId, *app);
        // A panel dropped on itself fails this test and the next one, and ends in appendPaths,
        // which refuses it when no paths came along.
        if (const auto dragged = dragpayload::parsePanelPayload(text); dragged && *dragged != panelId) {
            services.model.movePanel(*dragged, panelId);
            return true;
        }
        if (const auto sub = dragpayload::parseSubPanelPayload(text)) {
            services.model.moveSubPanel(*sub, panelId);
            return true;
        }
    }
    return appendPaths(services, panelId, input);
}

// Panel payloads have no branch here: "PANEL:3" falls through to appendPaths and is refused unless
// the drop also brings paths.
bool dropOnSubPanel(const DropServices& services, qint64 subPanelId, const DropInput& input) {
    if (input.payload) {
        const QString& text = *input.payload;
        if (const auto app = dragpayload::parseAppPayload(text))
            return moveToPanelEnd(services, subPanelId, *app);
        if (const auto sub = dragpayload::parseSubPanelPayload(text); sub && *sub != subPanelId) {
            DatabaseManager* store = &services.store;
            store->moveSubPanelBelow(*sub, subPanelId);
            // Fetched after the move so that the published panels show the new order. The callback
            // holds the plain store pointer, not the services, so the store must still exist when
            // the fetch answers.
            store->fetchPanels([store](QList<PanelTable> panels) { store->setPanels(std::move(panels)); });
            updateLayout(services);
            return true;
        }
    }
    return appendPaths(services, subPanelId, input);
}

} // namespace vl::droptargets
