#pragma once

#include <QString>

#include <vector>

namespace vl {

// What the tray menu shows, built from the current state; the view turns it into a QMenu.
enum class StatusMenuAction {
    None,
    OpenLauncher,
    OpenFocus,
    RestoreSnapshot,
    ShowLauncherSettings,
    ShowSwiftSettings,
    ShowMagnetSettings,
    ShowSpaceSettings,
    ShowFocusSettings,
    ShowSlideSettings,
    ShowSwitcherSettings,
    ShowAppSettings,
    CheckUpdate,
    ShowAboutPage,
    AboutFeedback,
    ShareApp,
    AboutPrivacy,
    Quit,
};

struct StatusMenuRow {
    enum class Kind { Item, Separator, Header };
    Kind kind = Kind::Item;
    QString title; // already localized
    StatusMenuAction action = StatusMenuAction::None;
    QString key;    // key equivalent (with Ctrl), empty for none
    QString symbol; // icon name, empty for none
    bool enabled = true;
    qint64 snapshotId = 0; // for RestoreSnapshot rows
    std::vector<StatusMenuRow> submenu;
};

struct StatusMenuState {
    struct Snapshot {
        qint64 id;
        QString name;
    };
    bool launcherEnabled = true;
    bool focusEnabled = false;
    bool spaceEnabled = true;
    std::vector<Snapshot> snapshots; // in order index order
    bool feedbackAvailable = false;  // a feedback address is configured
    bool privacyAvailable = false;   // the maker's site is configured
    bool shareAvailable = false;     // the same: the shared text comes from the site
    bool updatesAvailable = false;   // the build has an update site to check
};

std::vector<StatusMenuRow> buildStatusMenu(const StatusMenuState& state);

} // namespace vl
