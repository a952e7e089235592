// The launcher's space view: its controls in the two snapshot modes, the list area, the
// new-snapshot sheet, and a tile's click restoring its snapshot.
#include "LauncherWindowFixture.h"

#include "Launcher/Panels/PanelEnvironment.h"
#include "Launcher/Panels/SnapshotButton.h"
#include "Launcher/Panels/SnapshotShelf.h"
#include "Launcher/Window/LauncherControlButton.h"
#include "Launcher/Window/LauncherSpaceView.h"
#include "Space/SnapshotDialog.h"

#include <QApplication>
#include <QMouseEvent>

namespace vl::test {
namespace {

// Gives the window a snapshot shelf of its own for each test, and finds the space view and the
// sheet it opens.
class LauncherSpaceViewTest : public LauncherWindowFixture {
protected:
    // The shelf needs the base fixture's store, and the window needs the shelf's manager before a
    // test shows the space view.
    void SetUp() override {
        LauncherWindowFixture::SetUp();
        shelf = std::make_unique<SnapshotShelf>(*store);
        win().useSpaces(&shelf->manager);
    }
    // The order matters: open sheets are closed first, then the base fixture is taken down, and
    // the window lets go of the manager before the shelf that owns it is destroyed.
    void TearDown() override {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<SnapshotDialog*>(widget)) widget->close();
        LauncherWindowFixture::TearDown();
        win().useSpaces(nullptr);
        shelf.reset();
    }
    // Looks the view up on each call, so it follows mode changes; the launcher has to be shown in
    // one of the two snapshot modes.
    LauncherSpaceView& view() {
        LauncherSpaceView* shown = win().rootView() ? win().rootView()->spaceView() : nullptr;
        EXPECT_NE(shown, nullptr);
        return *shown;
    }
    // The sheet is a top-level window of its own, so it is searched for among those. Checking
    // visibility skips a sheet that was closed but not yet deleted.
    static SnapshotDialog* visibleSheet() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<SnapshotDialog*>(widget); dialog && dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // The sheet may appear some time after the click. If it does not come before the wait ends
    // this returns null, which the callers check.
    static SnapshotDialog* openSheet() {
        waitUntil([] { return visibleSheet() != nullptr; });
        return visibleSheet();
    }
    std::unique_ptr<SnapshotShelf> shelf;
};

TEST_F(LauncherSpaceViewTest, ListAreaIsFiveHundredWideAndAsHighAsTheLastMeasuredContent) {
    struct Case {
        QVariant stored; // none: never measured
        int height;
    };
    // A height of 0 counts as not measured, like no value at all, and gives 300; 640 is taken as
    // it is.
    for (const Case& c : {Case{QVariant(), 300}, Case{0.0, 300}, Case{640.0, 640}}) {
        if (c.stored.isValid())
            SettingsStore::shared().setValue("launcherMaxHeight", c.stored);
        else
            SettingsStore::shared().remove("launcherMaxHeight");
        // Built without showing the launcher, so that no showing can store a measured height over
        // the one under test.
        PanelEnvironment env(*model, *store, LauncherTheme{});
        LauncherSpaceView space(env, shelf->manager, {});
        EXPECT_EQ(space.listArea()->size(), QSize(500, c.height)) << c.stored.toString().toStdString();
    }
}

TEST_F(LauncherSpaceViewTest, SortingRestsAddAndLauncherAndTheToggleShowsACheckMark) {
    shelf->add("Desk");
    shelf->add("Talk");
    showUp(LauncherMode::space);
    ASSERT_EQ(view().tiles().size(), 2);
    EXPECT_EQ(view().sortButton()->look().symbol, "list.number");
    EXPECT_FALSE(view().addButton()->isDimmed());
    EXPECT_FALSE(view().launcherButton()->isDimmed());

    // The same button leads into sorting and out of it, so its symbol tells which way the next
    // click goes.
    view().sortButton()->click();
    EXPECT_EQ(model->launcherMode(), LauncherMode::spaceSorting);
    EXPECT_EQ(view().sortButton()->look().symbol, "checkmark");
    EXPECT_TRUE(view().addButton()->isDimmed());
    EXPECT_TRUE(view().launcherButton()->isDimmed());
    for (SnapshotButton* tile : view().tiles())
        EXPECT_TRUE(tile->showsDragHint());

    view().addButton()->click(); // takes no clicks while resting
    // Gives a sheet the chance to appear, so that finding none means the click was ignored and not
    // merely still waiting.
    pump();
    EXPECT_EQ(visibleSheet(), nullptr);
    view().sortButton()->click();
    EXPECT_EQ(model->launcherMode(), LauncherMode::space);
    EXPECT_FALSE(view().tiles().first()->showsDragHint());

    view().launcherButton()->click();
    pump();
    EXPECT_EQ(model->launcherMode(), LauncherMode::launcher);
    EXPECT_NE(win().rootView()->mainView(), nullptr);
}

TEST_F(LauncherSpaceViewTest, WithTheLauncherOffItsButtonRestsInBothModes) {
    // Set before showing. Sorting would rest the button anyway; the first check, made before the
    // toggle, shows that the setting is enough by itself.
    SettingsStore::shared().setValue("launcher", false);
    showUp(LauncherMode::space);
    EXPECT_TRUE(view().launcherButton()->isDimmed());
    view().toggleSorting();
    EXPECT_TRUE(view().launcherButton()->isDimmed());
}

TEST_F(LauncherSpaceViewTest, TheEmptyTextReplacesTheListOnceTheLastSnapshotIsDeleted) {
    showUp(LauncherMode::space);
    EXPECT_TRUE(view().showsEmptyText());
    const qint64 id = shelf->add("Desk");
    // The view learns of added and deleted snapshots with a delay, so both changes are waited for.
    ASSERT_TRUE(waitUntil([&] { return view().tiles().size() == 1; }));
    EXPECT_FALSE(view().showsEmptyText());
    shelf->manager.deleteSpace(id);
    EXPECT_TRUE(waitUntil([&] { return view().showsEmptyText(); }));
}

TEST_F(LauncherSpaceViewTest, TheAddButtonOpensAFreshSheetEveryTime) {
    showUp(LauncherMode::space);
    view().addButton()->click();
    SnapshotDialog* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(model->isDialogShowing());
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
    // Name, screen and focus are all moved away from their starting values, so anything carried
    // over to the second sheet would show in the checks below.
    sheet->setName("Evening");
    sheet->selectScreen(SpaceScreen::current);
    sheet->selectFocus(SpaceFocusMode::enable);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isWindowListLoading(); }));
    sheet->reject();
    pump();
    EXPECT_FALSE(model->isDialogShowing());

    view().addButton()->click();
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->values().name, "");
    EXPECT_EQ(sheet->values().screen, SpaceScreen::all);
    EXPECT_EQ(sheet->values().focus, SpaceFocusMode::keep);
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
    sheet->setName("Morning");
    sheet->confirm();
    EXPECT_TRUE(waitUntil([&] { return view().tiles().size() == 1; }));
    // One name in all: the rejected "Evening" was not saved, and confirming saved "Morning" once.
    EXPECT_EQ(shelf->names(), QStringList{"Morning"});
}

TEST_F(LauncherSpaceViewTest, ATileClickHidesTheLauncherThenRestores) {
    shelf->add("Old", 1, {}, 1); // the old format: the restore offers deletion
    showUp(LauncherMode::space);
    ASSERT_EQ(view().tiles().size(), 1);
    SnapshotButton* tile = view().tiles().first();
    // A click is a press and a release at the same point inside the tile. On release the left
    // button is the cause but no longer held, hence NoButton for the buttons still down.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), tile->mapToGlobal(QPointF(10, 10)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(tile, &press);
    QCoreApplication::sendEvent(tile, &release);
    EXPECT_TRUE(shelf->presented.isEmpty()); // the restore waits for the hide to begin
    pump();
    EXPECT_FALSE(win().isShown());
    // The shelf records what the restore presented; for the old format that is the legacy notice
    // with the snapshot's name.
    EXPECT_EQ(shelf->presented, QStringList{"legacy Old"});
}

} // namespace
} // namespace vl::test
