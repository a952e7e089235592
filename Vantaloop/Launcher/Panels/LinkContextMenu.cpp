/*
 * Builds the entry list from the link's type and visibility and the two flags, in one fixed order,
 * touching neither a widget nor the link.
 */
#include "Launcher/Panels/LinkContextMenu.h"

namespace vl {

QList<LinkMenuEntry> linkMenuEntries(const LinkData& link, bool isShowMode, bool canHide) {
    using A = LinkMenuEntry::Action;
    const bool isWeb = link.linkType == LinkType::web;
    QList<LinkMenuEntry> entries;
    if (!isWeb) entries.append({A::openDirectory, QStringLiteral("launcher.link.context.open_directory")});
    entries.append({A::bindShortcut, QStringLiteral("launcher.link.context.bind_shortcut")});
    // The read-only listing ends here, so canHide has no effect in it, and a web link is left with
    // the shortcut entry alone.
    if (isShowMode) return entries;
    if (!isWeb) entries.append({A::customName, QStringLiteral("launcher.link.context.custom_name")});
    // One action serves both directions; just the text key follows the link's present visibility.
    if (canHide)
        entries.append({A::toggleVisibility, link.isVisible
                                                 ? QStringLiteral("launcher.link.context.invisible")
                                                 : QStringLiteral("launcher.link.context.visible")});
    if (isWeb) entries.append({A::webSettings, QStringLiteral("launcher.link.context.settings")});
    entries.append({A::separator, {}});
    entries.append({A::remove, QStringLiteral("launcher.link.context.remove"), true});
    return entries;
}

} // namespace vl
