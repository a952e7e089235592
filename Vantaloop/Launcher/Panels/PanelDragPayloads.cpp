/*
 * Joins fixed prefixes with decimal ids; the path of a link comes last and unescaped, so it may
 * itself contain colons.
 */
#include "Launcher/Panels/PanelDragPayloads.h"

#include "Launcher/Data/LinkData.h"

namespace vl {

QString appDragPayload(const LinkData& link) {
    return QStringLiteral("APP:") + QString::number(link.panelId) + QLatin1Char(':') + link.path;
}

QString panelDragPayload(qint64 panelId) {
    return QStringLiteral("PANEL:") + QString::number(panelId);
}

QString subPanelDragPayload(qint64 subPanelId) {
    return QStringLiteral("SUBPANEL:") + QString::number(subPanelId);
}

} // namespace vl
