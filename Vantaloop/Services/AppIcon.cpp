/*
 * Holds the fixed list of icons, built on first use, and derives each resource path from the name:
 * "AppIcon-Dev" gives ":/Icons/AppIcon-Dev.svg".
 */
#include "Services/AppIcon.h"

namespace vl {

const QList<AppIcon>& AppIcon::allIcons() {
    static const QList<AppIcon> icons{
        {QStringLiteral("AppIcon"), true},       {QStringLiteral("AppIcon-Black"), false},
        {QStringLiteral("AppIcon-Dev"), false},  {QStringLiteral("AppIcon-Summer"), false},
        {QStringLiteral("AppIcon-Tech"), false},
    };
    return icons;
}

const AppIcon& AppIcon::defaultIcon() {
    // Goes by position and does not read isDefault, so the flagged entry must stay first.
    return allIcons().front();
}

QString AppIcon::resourcePath() const {
    return QStringLiteral(":/Icons/") + assetName + QStringLiteral(".svg");
}

} // namespace vl
