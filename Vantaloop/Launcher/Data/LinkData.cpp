#include "Launcher/Data/LinkData.h"

#include <QFileInfo>

namespace vl {

QString nameFromPath(const QString& path, LinkType type) {
    switch (type) {
    case LinkType::web:
        return path;
    case LinkType::file: {
        const QString fileName = QFileInfo(path).fileName();
        const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
        return dot > 0 ? fileName.left(dot) : fileName;
    }
    case LinkType::folder:
    case LinkType::application:
        break;
    }
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return QFileInfo(trimmed).fileName().isEmpty() ? trimmed : QFileInfo(trimmed).fileName();
}

} // namespace vl
