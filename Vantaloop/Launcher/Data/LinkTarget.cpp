/*
 * Answers whether a path exists and when it was modified, noting the blocking work before querying
 * the file system.
 */
#include "Launcher/Data/LinkTarget.h"

#include "Base/FileNameBytes.h"
#include "Launcher/Data/BlockingWork.h"

namespace vl::linktarget {

Facts look(const QString& path) {
    blockingwork::note();
    const filenames::Status status = filenames::status(path);
    if (!status.exists) return {};
    return {true, status.modified};
}

} // namespace vl::linktarget
