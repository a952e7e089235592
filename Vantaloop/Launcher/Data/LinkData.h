#pragma once

#include "Store/LinkShortcut.h"
#include "Store/LinkTable.h"
#include "Store/LinkType.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <optional>

namespace vl {

// The in-memory record of one link or one installed application of the apps list, keyed by
// its path in the launcher model. Icons are images (built on workers), never pixmaps.
struct LinkData {
    qint64 id = -1; // row id; -1 until read back, and for apps-list entries
    QString path;
    qint64 panelId = kAppsListPanelId;
    qint64 orderIndex = -1;
    QString name;
    QImage icon; // null: not loaded
    std::optional<LinkShortcut> shortcut;
    LinkType linkType = LinkType::application;
    std::optional<QDateTime> fileModificationDate;
    std::optional<QString> title;
    std::optional<QByteArray> iconData;
    std::optional<QString> windowState;
    bool keepAlive = false;
    bool isMobileMode = false;
    bool showInMenuBar = false;
    bool isPinned = false;
    bool useProxy = false;
    double zoom = 1.0;
    bool isVisible = true;

    // The name a tile shows: the custom title when set, else the derived name.
    QString displayName() const { return title && !title->isEmpty() ? *title : name; }
};

// Whether two records hold the same in every field, pictures compared by identity (a picture
// loaded again counts as changed). A field added to LinkData belongs here too.
bool sameRecord(const LinkData& a, const LinkData& b);

// Whether two records are the same to search: the texts it matches (name, title), and the kind
// and panel that place a record in a search scope.
bool sameSearchTexts(const LinkData& a, const LinkData& b);

// The name a link of this kind takes from its path: a folder's last component, a file's
// last component without its extension, a web link's address.
QString nameFromPath(const QString& path, LinkType type);

} // namespace vl
