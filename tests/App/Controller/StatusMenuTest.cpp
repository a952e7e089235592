#include "App/Controller/StatusBarView.h"
#include "App/Controller/StatusMenuModel.h"
#include "Base/Localization.h"
#include "Base/NotificationCenter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <algorithm>

using namespace vl;
using Kind = StatusMenuRow::Kind;
using A = StatusMenuAction;

namespace {

// The tray menu's first submenu: Space's snapshots.
QMenu* snapshotMenu(StatusBarView& view) {
    for (auto* action : view.menu()->actions())
        if (action->menu()) return action->menu();
    return nullptr;
}
// The top level as a compact string: actions, "-" for separators, "H" for the header, "[n]" for submenus.
QString shape(const std::vector<StatusMenuRow>& rows) {
    QStringList out;
    for (const auto& row : rows) {
        if (row.kind == Kind::Separator)
            out << "-";
        else if (row.kind == Kind::Header)
            out << "H";
        else if (!row.submenu.empty())
            out << QString("[%1]").arg(row.submenu.size());
        else
            out << QString::number(int(row.action));
    }
    return out.join(' ');
}
} // namespace

TEST(StatusMenuModel, RowsFollowLauncherSpaceAndFocusState) {
    StatusMenuState all;
    all.feedbackAvailable = all.privacyAvailable = all.shareAvailable = all.updatesAvailable = true;
    all.snapshots = {{7, "Work"}, {3, "Home"}};
    auto rows = buildStatusMenu(all);
    ASSERT_GE(rows.size(), 4u);
    EXPECT_EQ(rows[0].action, A::OpenLauncher);
    EXPECT_EQ(rows[0].key, "l");
    EXPECT_EQ(rows[1].action, A::OpenFocus);
    EXPECT_EQ(rows[1].symbol, "eye");
    EXPECT_EQ(rows[1].title,
              localized("quova.info.enable").arg(localized("vantaloop.struct.feature.focus.title")));
    EXPECT_EQ(rows[2].kind, Kind::Separator);
    ASSERT_EQ(rows[3].submenu.size(), 2u);
    EXPECT_EQ(rows[3].submenu[0].title, "Work");
    EXPECT_EQ(rows[3].submenu[0].snapshotId, 7);
    EXPECT_EQ(rows.back().action, A::Quit);
    EXPECT_EQ(rows.back().key, "q");
    const QString full = shape(rows);

    StatusMenuState noLauncher = all;
    noLauncher.launcherEnabled = false;
    EXPECT_EQ(buildStatusMenu(noLauncher).front().action, A::OpenFocus);

    StatusMenuState noSpace = all;
    noSpace.spaceEnabled = false;
    const auto withoutSpace = buildStatusMenu(noSpace);
    EXPECT_EQ(withoutSpace.size(), rows.size() - 2); // the separator and the snapshot item go
    EXPECT_TRUE(std::any_of(withoutSpace.begin(), withoutSpace.end(),
                            [](const StatusMenuRow& r) { return r.action == A::ShowSpaceSettings; }));

    StatusMenuState focusOn = all;
    focusOn.focusEnabled = true;
    EXPECT_EQ(buildStatusMenu(focusOn)[1].symbol, "checkmark");
    EXPECT_EQ(buildStatusMenu(focusOn)[1].title, rows[1].title) << "the title is the same in both states";

    EXPECT_EQ(full, "1 2 - [2] - H 4 5 6 7 8 9 10 - 11 12 [4] - 17");
}

// Rows a build cannot serve (no maker's site, update site or feedback address) are left out, not
// greyed.
TEST(StatusMenuModel, NoSnapshotsGivesOneDisabledRowAndUnsetAddressesLeaveTheirRowsOut) {
    StatusMenuState state;
    const auto rows = buildStatusMenu(state);
    const auto& space = rows[3];
    ASSERT_EQ(space.submenu.size(), 1u);
    EXPECT_FALSE(space.submenu[0].enabled);
    EXPECT_EQ(space.submenu[0].title, localized("space.settings.snapshots.empty"));
    const auto actions = [](const StatusMenuState& s) {
        QList<A> out;
        // Held by name: a range over a member of a temporary would outlive the temporary.
        const auto built = buildStatusMenu(s);
        for (const StatusMenuRow& row : built[built.size() - 3].submenu) {
            EXPECT_TRUE(row.enabled);
            out << row.action;
        }
        return out;
    };
    EXPECT_EQ(actions(state), QList<A>{A::ShowAboutPage});
    StatusMenuState feedbackOnly;
    feedbackOnly.feedbackAvailable = true;
    EXPECT_EQ(actions(feedbackOnly), (QList<A>{A::ShowAboutPage, A::AboutFeedback}));
    StatusMenuState site;
    site.privacyAvailable = site.shareAvailable = true;
    EXPECT_EQ(actions(site), (QList<A>{A::ShowAboutPage, A::ShareApp, A::AboutPrivacy}));

    // "Check for Updates" only where there is a site to check; the rows around it stay.
    const auto offersCheck = [](const StatusMenuState& s) {
        const auto built = buildStatusMenu(s);
        return std::any_of(built.begin(), built.end(),
                           [](const StatusMenuRow& r) { return r.action == A::CheckUpdate; });
    };
    EXPECT_FALSE(offersCheck(state));
    EXPECT_EQ(shape(buildStatusMenu(state)), "1 2 - [1] - H 4 5 6 7 8 9 10 - 11 [1] - 17");
    StatusMenuState updates;
    updates.updatesAvailable = true;
    EXPECT_TRUE(offersCheck(updates));
}

TEST(StatusBarView, RebuildsOnEachNotificationAndRoutesActions) {
    StatusMenuState state;
    std::vector<std::pair<A, qint64>> triggered;
    StatusBarView view([&] { return state; },
                       [&](A action, qint64 id) { triggered.emplace_back(action, id); });
    EXPECT_EQ(view.buildCount(), 1);

    for (const char* name :
         {"LauncherConfigChanged", "SpaceConfigChanged", "FocusConfigChanged", "SpaceDataChanged"}) {
        const int before = view.buildCount();
        NotificationCenter::shared().post(name);
        QCoreApplication::processEvents();
        EXPECT_EQ(view.buildCount(), before + 1) << name;
    }
    NotificationCenter::shared().post("SlideConfigChanged");
    QCoreApplication::processEvents();
    EXPECT_EQ(view.buildCount(), 5);

    state.snapshots = {{42, "R&D layout"}};
    NotificationCenter::shared().post("SpaceDataChanged");
    QCoreApplication::processEvents();
    QMenu* snapshots = snapshotMenu(view);
    ASSERT_NE(snapshots, nullptr);
    ASSERT_EQ(snapshots->actions().size(), 1);
    EXPECT_EQ(snapshots->actions()[0]->text(), "R&&D layout");
    snapshots->actions()[0]->trigger();
    ASSERT_EQ(triggered.size(), 1u);
    EXPECT_EQ(triggered[0], std::make_pair(A::RestoreSnapshot, qint64(42)));
}

// Snapshot names are the user's text, of any length: a long one ends in "…" instead of making
// the menu wider than the screen.
TEST(StatusBarView, LongSnapshotNamesEndInAnEllipsis) {
    StatusMenuState state;
    const QString longName = "Layout " + QString(10000, QChar('w'));
    state.snapshots = {{1, longName}, {2, "Desk & chair"}};
    StatusBarView view([&] { return state; }, [](A, qint64) {});
    QMenu* snapshots = snapshotMenu(view);
    ASSERT_NE(snapshots, nullptr);
    ASSERT_EQ(snapshots->actions().size(), 2);
    const QString shown = snapshots->actions()[0]->text();
    EXPECT_TRUE(shown.startsWith("Layout w")) << shown.left(40).toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.right(10).toStdString();
    EXPECT_LT(snapshots->sizeHint().width(), 800);
    EXPECT_EQ(snapshots->actions()[1]->text(), "Desk && chair"); // short names stay whole
}

// A tab in a menu row starts its shortcut column, and a break starts a second line: a name pasted
// with either shows on its one row as the name field shows it.
TEST(StatusBarView, SnapshotNamesWithTabsOrBreaksShowOnOneRow) {
    StatusMenuState state;
    state.snapshots = {{1, "Desk\tchair"}, {2, "Two\r\nlines"}, {3, "Para\u2029graph"}};
    StatusBarView view([&] { return state; }, [](A, qint64) {});
    QMenu* snapshots = snapshotMenu(view);
    ASSERT_NE(snapshots, nullptr);
    QStringList shown;
    for (auto* action : snapshots->actions())
        shown << action->text();
    EXPECT_EQ(shown, QStringList({"Desk chair", "Two  lines", "Para graph"}));
}

// A change while the user has the menu open does not take it away: the rows are rebuilt once it
// closes (soon after the app starts, its loaded data announces itself this way).
TEST(StatusBarView, AnOpenMenuStaysUpAndIsRebuiltWhenItCloses) {
    StatusMenuState state;
    StatusBarView view([&] { return state; }, nullptr);
    QPointer<QMenu> open = view.menu();
    open->popup(QPoint(200, 200));
    ASSERT_TRUE(open->isVisible());
    const int before = view.buildCount();

    state.snapshots = {{7, "Desk"}};
    NotificationCenter::shared().post("SpaceDataChanged");
    NotificationCenter::shared().post("FocusConfigChanged");
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(open.isNull()) << "the open menu was deleted";
    EXPECT_TRUE(open->isVisible());
    EXPECT_EQ(view.buildCount(), before);

    open->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(view.buildCount(), before + 1) << "once, for both changes";
    EXPECT_NE(view.menu(), open.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
}

// A left click on the icon opens the menu a right click opens; a second one leaves it as it is.
TEST(StatusBarView, ALeftClickOnTheIconOpensTheMenu) {
    StatusBarView view([] { return StatusMenuState{}; }, nullptr);
    ASSERT_NE(view.trayIcon(), nullptr);
    ASSERT_FALSE(view.menu()->isVisible());
    emit view.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(view.menu()->isVisible());
    emit view.trayIcon()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(view.menu()->isVisible());
    view.menu()->hide();
}

TEST(StatusBarView, QueuedRebuildAfterDestructionDoesNothing) {
    auto builds = std::make_shared<int>(0);
    auto view = std::make_unique<StatusBarView>(
        [builds] {
            ++*builds;
            return StatusMenuState{};
        },
        nullptr);
    ASSERT_EQ(*builds, 1);
    view->rebuildMenu();
    view.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(*builds, 1) << "the queued rebuild ran on the destroyed view";
}

// A row whose action rebuilds the menu at once must find its menu still alive afterwards:
// the old menu is deleted only when the event loop gets back to it.
TEST(StatusBarView, RebuildFromARowKeepsThatMenuUntilItsEventIsDone) {
    StatusBarView* self = nullptr;
    QPointer<QMenu> during;
    StatusBarView view([] { return StatusMenuState{}; },
                       [&](A, qint64) {
                           self->buildMenu();
                           during = self->menu();
                       });
    self = &view;
    QPointer<QMenu> first = view.menu();
    QAction* quit = first->actions().constLast();
    ASSERT_EQ(quit->text(), localized("vantaloop.statusbar.menu.quit"));
    quit->trigger();
    EXPECT_TRUE(first) << "the menu was deleted inside its own row's signal";
    EXPECT_NE(during.data(), first.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first) << "the replaced menu was never deleted";
    EXPECT_EQ(view.menu(), during.data());
}

TEST(StatusMenuModel, EverySymbolHasItsImage) {
    StatusMenuState state;
    state.focusEnabled = true;
    auto rows = buildStatusMenu(state);
    state.focusEnabled = false;
    const auto more = buildStatusMenu(state);
    rows.insert(rows.end(), more.begin(), more.end());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto submenu = rows[i].submenu; // a copy: appending may move the rows
        rows.insert(rows.end(), submenu.begin(), submenu.end());
        const QString symbol = rows[i].symbol;
        if (!symbol.isEmpty()) {
            EXPECT_TRUE(QFile::exists(":/Symbols/" + symbol + ".svg")) << symbol.toStdString();
        }
    }
}
