/*
 * Compares link records at two depths and derives a link's plain name from its path. One
 * comparison covers the whole record, the other just the fields that matter to search, so a change
 * of icon or zoom alone counts for the first and not for the second.
 */
#include "Launcher/Data/LinkData.h"

#include "Base/FileNameBytes.h"

#include <QFileInfo>

namespace vl {

bool sameRecord(const LinkData& a, const LinkData& b) {
    return a.id == b.id && a.path == b.path && a.panelId == b.panelId && a.orderIndex == b.orderIndex &&
           a.name == b.name && a.icon.cacheKey() == b.icon.cacheKey() && a.shortcut == b.shortcut &&
           a.linkType == b.linkType && a.fileModificationDate == b.fileModificationDate &&
           a.title == b.title && a.iconData == b.iconData && a.windowState == b.windowState &&
           a.keepAlive == b.keepAlive && a.isMobileMode == b.isMobileMode &&
           a.showInMenuBar == b.showInMenuBar && a.isPinned == b.isPinned && a.useProxy == b.useProxy &&
           a.zoom == b.zoom && a.isVisible == b.isVisible;
}

bool sameSearchTexts(const LinkData& a, const LinkData& b) {
    return a.path == b.path && a.name == b.name && a.title == b.title && a.linkType == b.linkType &&
           a.panelId == b.panelId;
}

QString nameFromPath(const QString& path, LinkType type) {
    switch (type) {
    case LinkType::web:
        return path;
    case LinkType::file: {
        const QString fileName = filenames::shown(QFileInfo(path).fileName());
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        // A dot at index 0 is part of the name, so ".profile" stays whole, while "a.tar.gz"
        // becomes "a.tar".
        return dot > 0 ? fileName.left(dot) : fileName;
    }
    case LinkType::folder:
    case LinkType::application:
        break;
    }
    QString trimmed = path;
    // QFileInfo gives an empty file name for a path ending in a slash, so "/opt/tools/" must
    // become "/opt/tools" first. The size check keeps "/" itself, which is then returned as the
    // name.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QString fileName = QFileInfo(trimmed).fileName();
    return filenames::shown(fileName.isEmpty() ? trimmed : fileName);
}

} // namespace vl
