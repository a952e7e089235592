#pragma once

#include "Store/LinkType.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vl {

// Panel id of the apps list, which is no panel.
inline constexpr qint64 kAppsListPanelId = -1;

// One link: an application, folder, file or web page in a panel or in the apps list.
struct LinkTable {
    qint64 id = 0;
    QString path; // unique among all links
    qint64 panelId = kAppsListPanelId;
    qint64 orderIndex = 0;
    LinkType linkType = LinkType::application;
    std::optional<QString> title;
    std::optional<QString> windowState; // the browser's saved frame, opaque here
    bool keepAlive = false;
    bool isMobileMode = false;
    bool showInMenuBar = false;
    bool isPinned = false;
    bool useProxy = false;
    double zoom = 1.0;
    bool isVisible = true;
};

} // namespace vl
