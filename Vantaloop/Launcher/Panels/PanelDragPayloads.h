#pragma once

#include <QString>
#include <QtGlobal>

namespace vl {

struct LinkData;

// The plain texts the launcher's own drags carry between its views.
// A link tile: "APP:" + panel id + ":" + path (panel id -1 for the apps column).
QString appDragPayload(const LinkData& link);
// A main panel's header: "PANEL:" + id.
QString panelDragPayload(qint64 panelId);
// A sub-panel's title row: "SUBPANEL:" + id.
QString subPanelDragPayload(qint64 subPanelId);

} // namespace vl
