#include "Launcher/Panels/LinkTileLook.h"

#include <algorithm>

namespace vl {

LinkTileLook LinkTileLook::resolve(bool selected, bool newlyAdded, bool hovered, bool panelEditing,
                                   double linkBackgroundOpacity) {
    const double o = std::clamp(linkBackgroundOpacity, 0.0, 1.0);
    LinkTileLook look;
    if (selected) {
        look = {State::selected, std::min(1.0, o * 0.5), std::min(1.0, o * 2), 4};
    } else if (newlyAdded) {
        look = {State::newlyAdded, 0, std::min(1.0, o * 2), 2};
    } else if (hovered && !panelEditing) {
        look = {State::hovered, o, 0, 0};
    }
    return look;
}

double linkIconScale(LinkType type) {
    switch (type) {
    case LinkType::application:
        return 1.0;
    case LinkType::folder:
    case LinkType::file:
        return 0.86;
    case LinkType::web:
        return 0.8;
    }
    return 1.0;
}

QString linkPlaceholderSymbol(LinkType type) {
    switch (type) {
    case LinkType::application:
        return QStringLiteral("app.dashed");
    case LinkType::folder:
        return QStringLiteral("folder");
    case LinkType::file:
        return QStringLiteral("doc");
    case LinkType::web:
        return QStringLiteral("globe");
    }
    return QStringLiteral("app.dashed");
}

double linkPlaceholderScale(LinkType type) {
    return type == LinkType::web ? 0.86 : 0.9;
}

double linkPlaceholderOpacity(LinkType type) {
    return type == LinkType::web ? 1.0 : 0.1;
}

} // namespace vl
