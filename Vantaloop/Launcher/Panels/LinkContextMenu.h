#pragma once

#include "Launcher/Data/LinkData.h"

#include <QList>
#include <QString>

class QMenu;

namespace vl {

// One entry of a link tile's context menu.
struct LinkMenuEntry {
    enum class Action {
        openDirectory,
        bindShortcut,
        customName,
        toggleVisibility,
        webSettings,
        separator,
        remove
    };
    Action action = Action::separator;
    QString key; // localization key of its text; empty for the separator
    bool destructive = false;

    friend bool operator==(const LinkMenuEntry&, const LinkMenuEntry&) = default;
};

// The entries a tile offers for a link. A read-only listing (search results, apps column)
// offers the folder and the shortcut; panel tiles add the custom name (not for web links),
// the visibility switch (when the host lets links hide), a web link's settings and removal.
// A web link has no enclosing folder on disk, so it is never offered one.
QList<LinkMenuEntry> linkMenuEntries(const LinkData& link, bool isShowMode, bool canHide);

} // namespace vl
