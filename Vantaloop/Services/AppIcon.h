#pragma once

#include <QList>
#include <QString>

namespace vl {

// One of the icons the app offers; its identity is the image resource's name.
struct AppIcon {
    QString assetName;
    bool isDefault = false;

    bool operator==(const AppIcon&) const = default;

    // Offered in this order; the first is the default.
    static const QList<AppIcon>& allIcons();
    static const AppIcon& defaultIcon();
    // ":/Icons/<assetName>.svg"
    QString resourcePath() const;
};

} // namespace vl
