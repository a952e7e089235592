/*
 * Maps each window mode to a localization key and looks its title up at every call.
 */
#include "Gestures/SwiftModeTitles.h"

#include "Base/Localization.h"

namespace vl {

QString title(SwiftMaximizeMode mode) {
    return localized(mode == SwiftMaximizeMode::full ? QStringLiteral("swift.struct.maximize.mode.full")
                                                     : QStringLiteral("swift.struct.maximize.mode.max"));
}

QString title(SwiftCloseMode mode) {
    switch (mode) {
    case SwiftCloseMode::direct:
        return localized(QStringLiteral("swift.struct.close.mode.direct"));
    case SwiftCloseMode::force:
        return localized(QStringLiteral("swift.struct.close.mode.force"));
    case SwiftCloseMode::standard:
        break;
    }
    // Standard breaks out of the switch to reach this line, so a value outside the three cases
    // also gets a title.
    return localized(QStringLiteral("swift.struct.close.mode.standard"));
}

} // namespace vl
