/*
 * Works out how a link tile and its icon are drawn, as pure functions of state and link type. The
 * tile look is settled by precedence: selected beats newly added, which beats hovered, and a
 * fading mark can still add a border to the last two looks.
 */
#include "Launcher/Panels/LinkTileLook.h"

#include <algorithm>

namespace vl {

LinkTileLook LinkTileLook::resolve(bool selected, bool newlyAdded, bool hovered, bool panelEditing,
                                   double linkBackgroundOpacity, double markOpacity) {
    const double o = std::clamp(linkBackgroundOpacity, 0.0, 1.0);
    const double mark = std::clamp(markOpacity, 0.0, 1.0);
    LinkTileLook look;
    // With a background opacity of 0.3 the fill is 0.15 and the border 0.6; from 0.5 upwards the
    // border stays at 1.
    if (selected) return {State::selected, std::min(1.0, o * 0.5), std::min(1.0, o * 2), 4};
    if (newlyAdded) return {State::newlyAdded, 0, std::min(1.0, o * 2) * mark, 2};
    if (hovered && !panelEditing) look = {State::hovered, o, 0, 0};
    // Reached with a mark above 0 only once the tile is no longer newly added, while its border
    // fades out. The state stays hovered or plain: at opacity 0.3 and mark 0.5, a hovered tile
    // keeps its 0.3 fill under a border of 0.3.
    if (mark > 0) {
        look.borderOpacity = std::min(1.0, o * 2) * mark;
        look.borderWidth = 2;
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
