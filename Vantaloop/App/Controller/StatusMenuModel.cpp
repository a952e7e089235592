/*
 * Turns a state snapshot into an ordered list of plain rows, without touching any widget. The
 * flags decide which rows exist, and titles are localized here, so a change of state or language
 * shows only after another build. StatusBarView walks the rows: a non-empty submenu becomes a
 * nested menu, and other items hand their action and snapshot id to its handler when clicked.
 */
#include "App/Controller/StatusMenuModel.h"

#include "Base/Localization.h"

namespace vl {

namespace {
// Kind, enabled and snapshotId keep their defaults: a clickable item with id 0. The view
// upper-cases the key and adds Ctrl, so "l" becomes Ctrl+L.
StatusMenuRow item(const QString& title, StatusMenuAction action, const QString& key, const QString& symbol) {
    StatusMenuRow row;
    row.title = title;
    row.action = action;
    row.key = key;
    row.symbol = symbol;
    return row;
}
StatusMenuRow separator() {
    StatusMenuRow row;
    row.kind = StatusMenuRow::Kind::Separator;
    return row;
}
// Both keys are looked up, then the second text fills the first one's place marker: "Open %1" with
// "Launcher" would give "Open Launcher".
QString formatted(const char* formatKey, const char* argumentKey) {
    return localized(formatKey).arg(localized(argumentKey));
}
} // namespace

std::vector<StatusMenuRow> buildStatusMenu(const StatusMenuState& state) {
    using A = StatusMenuAction;
    std::vector<StatusMenuRow> rows;
    if (state.launcherEnabled)
        rows.push_back(item(formatted("quova.info.open", "vantaloop.struct.feature.launcher.title"),
                            A::OpenLauncher, "l", "square.grid.3x3"));
    // Present whether Focus is on or off; only the symbol follows the state.
    rows.push_back(item(formatted("quova.info.enable", "vantaloop.struct.feature.focus.title"), A::OpenFocus,
                        "f", state.focusEnabled ? "checkmark" : "eye"));

    if (state.spaceEnabled) {
        rows.push_back(separator());
        auto space =
            item(localized("vantaloop.struct.feature.space.title"), A::None, {}, "rectangle.3.group");
        // Rows keep the order of the given list. The id travels with the row because names may
        // repeat: a snapshot with id 7 named "Work" gives a "Work" row that passes RestoreSnapshot
        // and 7 to the handler.
        for (const auto& snapshot : state.snapshots) {
            auto restore = item(snapshot.name, A::RestoreSnapshot, {}, {});
            restore.snapshotId = snapshot.id;
            space.submenu.push_back(restore);
        }
        // The disabled placeholder also keeps the submenu non-empty; without it the view would add
        // Space as a plain row that does nothing when clicked.
        if (state.snapshots.empty()) {
            auto empty = item(localized("space.settings.snapshots.empty"), A::None, {}, {});
            empty.enabled = false;
            space.submenu.push_back(empty);
        }
        rows.push_back(space);
    }

    rows.push_back(separator());
    StatusMenuRow header;
    header.kind = StatusMenuRow::Kind::Header;
    header.title = localized("quova.info.features");
    header.enabled = false;
    rows.push_back(header);
    // The settings rows ignore the enabled flags, so a feature that is off can still be reached.
    rows.push_back(item(localized("vantaloop.struct.feature.launcher.title"), A::ShowLauncherSettings, {},
                        "square.grid.3x3"));
    rows.push_back(
        item(localized("vantaloop.struct.feature.swift.title"), A::ShowSwiftSettings, {}, "macwindow"));
    rows.push_back(item(localized("vantaloop.struct.feature.magnet.title"), A::ShowMagnetSettings, {},
                        "uiwindow.split.2x1"));
    rows.push_back(item(localized("vantaloop.struct.feature.space.title"), A::ShowSpaceSettings, {},
                        "rectangle.3.group"));
    rows.push_back(item(localized("vantaloop.struct.feature.focus.title"), A::ShowFocusSettings, {}, "eye"));
    rows.push_back(item(localized("vantaloop.struct.feature.slide.title"), A::ShowSlideSettings, {},
                        "arrow.left.and.right.square"));
    rows.push_back(item(localized("vantaloop.struct.feature.switcher.title"), A::ShowSwitcherSettings, {},
                        "arrow.left.arrow.right"));

    rows.push_back(separator());
    rows.push_back(
        item(localized("vantaloop.statusbar.menu.app_settings"), A::ShowAppSettings, {}, "gearshape"));
    // A build without an update site could only answer that it cannot check: no row.
    if (state.updatesAvailable)
        rows.push_back(item(localized("vantaloop.statusbar.menu.check_update"), A::CheckUpdate, {},
                            "arrow.2.circlepath"));
    // The parent has no action of its own, as the view connects none to a row with a submenu. The
    // about page row is added unconditionally, so this submenu is never empty.
    auto about = item(localized("vantaloop.statusbar.menu.about") + "...", A::None, {}, "app.badge");
    about.submenu.push_back(
        item(localized("vantaloop.statusbar.menu.about"), A::ShowAboutPage, {}, "info.circle"));
    // A build made without the maker's site or address leaves out the rows that need them.
    if (state.feedbackAvailable)
        about.submenu.push_back(
            item(localized("vantaloop.about.feedback"), A::AboutFeedback, {}, "envelope"));
    if (state.shareAvailable)
        about.submenu.push_back(
            item(localized("vantaloop.about.share_app"), A::ShareApp, {}, "square.and.arrow.up"));
    if (state.privacyAvailable)
        about.submenu.push_back(
            item(localized("vantaloop.about.privacy_policy"), A::AboutPrivacy, {}, "hand.raised"));
    rows.push_back(about);

    rows.push_back(separator());
    rows.push_back(item(localized("vantaloop.statusbar.menu.quit"), A::Quit, "q", "xmark"));
    return rows;
}

} // namespace vl
