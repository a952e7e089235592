/*
 * Builds the localized notice that lists saved screens by number and rounded size.
 */
#include "Space/RestoreMessages.h"

#include "Base/Localization.h"

#include <QStringList>

namespace vl {

QString skippedScreensText(const QList<ScreenInfo>& screens) {
    QStringList names;
    // Each arg() fills the lowest-numbered placeholder left, so translations number them screen,
    // width, height.
    for (const ScreenInfo& screen : screens)
        names.append(localized("space.restore.screen")
                         .arg(screen.screenIndex + 1)
                         .arg(qRound(screen.frame.width()))
                         .arg(qRound(screen.frame.height())));
    return localized("space.restore.skipped").arg(names.join(QStringLiteral(", ")));
}

} // namespace vl
