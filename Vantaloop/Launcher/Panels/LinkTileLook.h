#pragma once

#include "Store/LinkType.h"

#include <QString>

namespace vl {

// How a tile's background is drawn, from the first state that applies: selected (fill and a
// wide inner border), newly added (a thin inner border), hovered outside panel editing (fill),
// else nothing. Opacities are already capped at 1.
// The newly-added border fades in and out with the mark: `markOpacity` is where that fade is
// (1 while marked at rest, 0 once it has faded); a border still fading out is drawn over the
// hovered or plain look.
struct LinkTileLook {
    enum class State { selected, newlyAdded, hovered, plain };
    State state = State::plain;
    double fillOpacity = 0;
    double borderOpacity = 0;
    double borderWidth = 0;

    static LinkTileLook resolve(bool selected, bool newlyAdded, bool hovered, bool panelEditing,
                                double linkBackgroundOpacity, double markOpacity);
    // With the mark's fade at rest.
    static LinkTileLook resolve(bool selected, bool newlyAdded, bool hovered, bool panelEditing,
                                double linkBackgroundOpacity) {
        return resolve(selected, newlyAdded, hovered, panelEditing, linkBackgroundOpacity,
                       newlyAdded ? 1 : 0);
    }
};

// The icon's scale inside its square: applications 1, folders and files 0.86, web links 0.8.
double linkIconScale(LinkType type);
// The placeholder symbol of a link without an icon, and its size and opacity within the square.
QString linkPlaceholderSymbol(LinkType type);
double linkPlaceholderScale(LinkType type);
double linkPlaceholderOpacity(LinkType type);

} // namespace vl
