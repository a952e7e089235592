#include "Launcher/Data/LinkTarget.h"

#include "Launcher/Data/BlockingWork.h"

#include <QFileInfo>

namespace vl::linktarget {

Facts look(const QString& path) {
    blockingwork::note();
    const QFileInfo info(path);
    if (!info.exists()) return {};
    const QDateTime modified = info.lastModified();
    return {true, modified.isValid() ? std::optional<QDateTime>(modified) : std::nullopt};
}

} // namespace vl::linktarget
