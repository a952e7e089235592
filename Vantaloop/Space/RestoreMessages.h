#pragma once

#include "Store/SpaceTable.h"

#include <QList>
#include <QString>

namespace vl {

// What a restore tells the user about saved screens it found no current screen for, such as
// "Not restored, no screen of that size: screen 2 (2560 × 1440)"; screens are numbered from 1.
QString skippedScreensText(const QList<ScreenInfo>& screens);

} // namespace vl
