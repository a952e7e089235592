#include "Platform/Sim/SimAppOpener.h"

namespace vl {

bool SimAppOpener::launch(const QString& appId, const QStringList& paths) {
    const auto found = entries_.find(appId);
    if (found == entries_.end()) return false;
    log_.append((QStringList{"launch", appId} + paths).join(' '));
    if (found->onLaunch) found->onLaunch(paths);
    return true;
}

bool SimAppOpener::hasNewWindowAction(const QString& appId) {
    const auto found = entries_.find(appId);
    return found != entries_.end() && found->hasNewWindowAction;
}

bool SimAppOpener::launchNewWindowAction(const QString& appId) {
    if (!hasNewWindowAction(appId)) return false;
    log_.append("new-window " + appId);
    if (const auto& handler = entries_[appId].onNewWindowAction) handler();
    return true;
}

bool SimAppOpener::showFolders(const QStringList& folders) {
    log_.append((QStringList{"folders"} + folders).join(' '));
    if (!showFoldersWorks) return false;
    if (onShowFolders) onShowFolders(folders);
    return true;
}

} // namespace vl
