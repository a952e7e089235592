// The snapshot tile of the launcher's space view: its look, its click, its sheets, and the
// reorder of snapshots dragged over each other.
#include "PanelsFixture.h"
#include "SnapshotShelf.h"

#include "Base/Localization.h"
#include "Launcher/Panels/AddEditDialog.h"
#include "Launcher/Panels/LauncherDragPayload.h"
#include "Launcher/Panels/SnapshotButton.h"
#include "Services/AppPrompts.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>

namespace vl::test {
namespace {

// Holds a shelf of stored snapshots and at most one window with a tile in it. The shelf keeps a
// reference to the base fixture's store and the tile is built with the shelf's manager, so setup
// runs store, shelf, tile and teardown goes the other way.
class SnapshotTile : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        shelf = std::make_unique<SnapshotShelf>(*store);
    }
    void TearDown() override {
        // Sheets and message boxes a test left open can be top-level widgets of their own, apart
        // from the host. The deferred deletes are then delivered while the shelf and the store
        // still exist, so a widget waiting for deletion does not outlive what it works on.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget != host.get()) widget->close();
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        shelf.reset();
        PanelsFixture::TearDown();
    }
    // A shown tile of the stored snapshot, the only one in its window.
    SnapshotButton& showTile(qint64 id, bool sorting = false) {
        // Replaces the window of an earlier call and deletes the tile in it, so a reference from
        // that call must not be used afterwards.
        host = std::make_unique<QWidget>();
        host->resize(500, 120);
        SpaceTable space;
        for (const SpaceTable& s : shelf->manager.spaces())
            if (s.id == id) space = s;
        tile = new SnapshotButton(*env, shelf->manager, space, sorting, host.get());
        tile->setGeometry(0, 0, 500, tile->sizeHint().height());
        host->show();
        return *tile;
    }
    std::unique_ptr<SnapshotShelf> shelf;
    std::unique_ptr<QWidget> host;
    SnapshotButton* tile = nullptr;
};

TEST_F(SnapshotTile, PaddingFollowsTheLinkIconSize) {
    struct Case {
        double stored;
        double padding;
    };
    // The padding is an eighth of the icon size: 160 / 8 = 20 and 100 / 8 = 12.5. A stored 0 gives
    // the same 12.5 as 100.
    for (const Case& c : {Case{0, 12.5}, Case{100, 12.5}, Case{160, 20}})
        EXPECT_DOUBLE_EQ(SnapshotButton::paddingFor(c.stored), c.padding) << c.stored;
    SettingsStore::shared().setValue("launcherLinkIconSize", 160.0);
    EXPECT_DOUBLE_EQ(showTile(shelf->add("Desk")).padding(), 20);
}

// A snapshot's name (typed, or read from a database another program wrote) with an override
// control is drawn as stored, the control as U+FFFD: compared with a tile named so.
TEST_F(SnapshotTile, AnOverrideInTheNameIsDrawnVisiblyAndReordersNothing) {
    const auto drawn = [&](const QString& name) {
        const QImage image = showTile(shelf->add(name)).grab().toImage();
        host.reset();
        return image;
    };
    const QImage stored = drawn(QChar(0x202E) + QStringLiteral("gnp.exe"));
    EXPECT_EQ(stored, drawn(QChar(0xFFFD) + QStringLiteral("gnp.exe")));
    // Obeying U+202E would show "gnp.exe" right to left, as "exe.png"; the tile must not look like
    // one really named that.
    EXPECT_NE(stored, drawn(QStringLiteral("exe.png")));
}

TEST_F(SnapshotTile, AClickInsideAsksForARestoreAndSortingTakesNoClicks) {
    SnapshotButton& button = showTile(shelf->add("Desk"));
    QList<SpaceTable> restores;
    QObject::connect(&button, &SnapshotButton::restoreRequested,
                     [&restores](const SpaceTable& space) { restores << space; });
    // A 500 wide tile has pixels 0 to 499, so x = 500 lies one past the last and must still count
    // as inside; the release at x = 501 further down is outside.
    const QPointF corner(button.width(), button.height());

    click(button, corner); // the right and bottom edges belong to the tile
    ASSERT_EQ(restores.size(), 1);
    EXPECT_EQ(restores.first().name, "Desk");

    press(button, {20, 10});
    release(button, corner + QPointF(1, 0)); // let go outside after pressing inside
    EXPECT_EQ(restores.size(), 1);

    EXPECT_FALSE(button.showsDragHint());
    button.setSorting(true);
    EXPECT_TRUE(button.showsDragHint());
    click(button, {20, 10});
    EXPECT_EQ(restores.size(), 1);
}

TEST_F(SnapshotTile, MenuOffersEditDuplicateAndDelete) {
    std::unique_ptr<QMenu> menu(showTile(shelf->add("Desk")).makeContextMenu(nullptr));
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(entries, (QStringList{localized("space.dialog.update"), localized("space.dialog.duplicate"),
                                    "-", localized("quova.info.delete")}));
}

TEST_F(SnapshotTile, EditKeepsTheRowsPlaceAndScreensAndWritesNothingOnceItIsGone) {
    const qint64 first = shelf->add("First");
    // add() numbers a row by how many the store already lists, so this one gets order index 1. Its
    // two screens and its Editor window are what the update is measured against.
    const qint64 id = shelf->add("Desk", 2, {"org.example.Editor"});
    SnapshotButton& button = showTile(id);
    WindowSnapshot window{"org.example.Term", "Term", QRectF(0, 0, 300, 200), 1, false, std::nullopt, {}};

    button.saveUpdate({"Desk renamed", SpaceScreen::current, SpaceFocusMode::enable}, {window});
    // The write goes through the store's queue, hence the wait. The row keeps its id, its order
    // index and both screens, although the values passed say SpaceScreen::current; the name, the
    // focus mode and the windows are replaced.
    ASSERT_TRUE(waitUntil([&] { return shelf->names() == QStringList({"First", "Desk renamed"}); }));
    const SpaceTable saved = shelf->manager.spaces().last();
    EXPECT_EQ(saved.id, id);
    EXPECT_EQ(saved.orderIndex, 1);
    EXPECT_EQ(saved.screens.size(), 2);
    EXPECT_EQ(saved.focus, SpaceFocusMode::enable);
    ASSERT_EQ(saved.windows.size(), 1);
    EXPECT_EQ(saved.windows.first().bundleIdentifier, "org.example.Term");

    shelf->manager.deleteSpace(id);
    ASSERT_TRUE(waitUntil([&] { return shelf->names() == QStringList{"First"}; }));
    // The tile outlives its row here. Saving through it must not insert the snapshot again under
    // the new name.
    button.saveUpdate({"Back again", SpaceScreen::all, SpaceFocusMode::keep}, {window});
    QCoreApplication::processEvents();
    EXPECT_EQ(shelf->names(), QStringList{"First"});
    EXPECT_EQ(shelf->manager.spaces().first().id, first);
}

TEST_F(SnapshotTile, DuplicateGoesLastUnderTheNewName) {
    shelf->add("Desk", 1, {"org.example.Editor"});
    // Placed between two others so that going last can be told from going right after the source.
    const qint64 id = shelf->add("Talk");
    shelf->add("Late");
    AddEditDialog* dialog = showTile(id).openDuplicateDialog();
    EXPECT_EQ(dialog->name(), "Talk");
    EXPECT_TRUE(model->isDialogShowing());
    dialog->setName("Talk copy");
    dialog->confirm();
    ASSERT_TRUE(waitUntil([&] { return shelf->names().size() == 4; }));
    EXPECT_EQ(shelf->names(), (QStringList{"Desk", "Talk", "Late", "Talk copy"}));
    EXPECT_FALSE(model->isDialogShowing());

    // A sheet deleted without an answer (its window torn down) leaves no sheet counted as open.
    delete showTile(id).openDuplicateDialog();
    EXPECT_FALSE(model->isDialogShowing());
}

TEST_F(SnapshotTile, DeleteAsksFirstAndCancelKeepsTheSnapshot) {
    const qint64 id = shelf->add("Desk");
    SnapshotButton& button = showTile(id);
    // Asks for the deletion, finds the box that appears and presses the button whose text matches
    // the localized key. Hidden boxes are passed over, because the one answered first may still be
    // among the top-level widgets in the second round.
    const auto answer = [&](const QString& buttonKey) {
        button.confirmDelete();
        QMessageBox* box = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<QMessageBox*>(widget); found && found->isVisible())
                    box = found;
            return box != nullptr;
        }));
        // EXPECT_TRUE does not leave the lambda, so a box that did not come must be caught before
        // it is used.
        if (!box) return;
        EXPECT_TRUE(box->text().contains("Desk") || box->windowTitle().contains("Desk"));
        for (QAbstractButton* choice : box->buttons())
            if (choice->text() == localized(buttonKey)) choice->click();
        QCoreApplication::processEvents();
    };
    answer("quova.message.cancel");
    EXPECT_EQ(shelf->names(), QStringList{"Desk"});
    answer("quova.message.confirm");
    EXPECT_TRUE(waitUntil([&] { return shelf->names().isEmpty(); }));
}

// Snapshots [A, B, C, D] dragged over one another while sorting.
TEST_F(SnapshotTile, ADraggedSnapshotTakesThePlaceOfTheTileUnderThePointer) {
    QList<SpaceTable> items;
    for (qint64 id = 1; id <= 4; ++id) {
        SpaceTable space;
        space.id = id;
        space.name = QString(QChar('A' + int(id) - 1));
        items << space;
    }
    const auto order = [](const std::optional<QList<SpaceTable>>& list) {
        QString names;
        for (const SpaceTable& space : list.value_or(QList<SpaceTable>{}))
            names += space.name;
        return names;
    };
    struct Case {
        qint64 dragged;
        qint64 target;
        const char* result; // empty: nothing moves
    };
    // The dragged item is taken out and put in at the index the target had. 1 over 3: A leaves BCD
    // and goes to index 2, giving BCAD. 4 over 2: D leaves ABC and goes to index 1, giving ADBC.
    // So it lands behind the target going down and before it going up. The same id twice, or an id
    // not in the list, moves nothing.
    for (const Case& c :
         {Case{1, 3, "BCAD"}, Case{4, 2, "ADBC"}, Case{2, 2, ""}, Case{9, 1, ""}, Case{1, 9, ""}})
        EXPECT_EQ(order(spacesAfterDragOver(items, c.dragged, c.target)), c.result) << c.dragged << c.target;
}

TEST_F(SnapshotTile, OnlyASortingDragOfOurOwnSnapshotReordersAndStoresTheOrder) {
    const qint64 a = shelf->add("A");
    shelf->add("B");
    const qint64 c = shelf->add("C");
    shelf->add("D");
    std::unique_ptr<QMimeData> plain(new QMimeData);
    // The text is the real id of A, so the refusal shows that the number alone does not make a
    // payload.
    plain->setText(QString::number(a));
    std::unique_ptr<QMimeData> idle(spaceDragPayload(shelf->manager.spaces().first(), false));
    std::unique_ptr<QMimeData> sorting(spaceDragPayload(shelf->manager.spaces().first(), true));
    EXPECT_TRUE(idle->formats().isEmpty());

    SpaceDropDelegate target(shelf->manager, c);
    EXPECT_FALSE(target.validateDrop());
    EXPECT_FALSE(target.dropEntered(sorting.get())); // not sorting: refused
    target.setSorting(true);
    EXPECT_FALSE(target.dropEntered(plain.get())); // text from elsewhere is no snapshot
    EXPECT_EQ(shelf->names(), (QStringList{"A", "B", "C", "D"}));

    // The move happens as the drag enters the tile, not on release: A leaves BCD and takes index
    // 2, where C was.
    EXPECT_TRUE(target.dropEntered(sorting.get()));
    EXPECT_EQ(shelf->names(), (QStringList{"B", "C", "A", "D"})); // at once, before the write lands
    // Read back from the file, the order indexes run from 0 to 3 again, so the rows that A passed
    // were renumbered along with A.
    EXPECT_EQ(shelf->storedOrder(), (QStringList{"B0", "C1", "A2", "D3"}));
}

TEST_F(SnapshotTile, ADamagedSnapshotSaysSoAndItsEditIsRefusedWithAMessage) {
    const qint64 id = shelf->add("Broken", 1, {"org.example.Editor"});
    SnapshotButton& button = showTile(id);
    QStringList toasts;
    // The presenter is a static hook that refers to the local list, so it is reset before the test
    // ends.
    AppPrompts::setToastPresenter([&toasts](const QString& text) { toasts << text; });
    // As the store loads a row whose windows cannot be read.
    SpaceTable damaged = shelf->manager.spaces().first();
    damaged.damaged = true;
    damaged.windows.clear();
    auto* damagedTile = new SnapshotButton(*env, shelf->manager, damaged, false, host.get());
    damagedTile->setGeometry(0, 0, 500, damagedTile->sizeHint().height());
    QImage image(damagedTile->size(), QImage::Format_ARGB32_Premultiplied);
    damagedTile->render(&image); // paints the damaged line instead of the counts

    EXPECT_EQ(damagedTile->openUpdateDialog(), nullptr);
    EXPECT_EQ(toasts, QStringList{localized("space.damaged.edit").arg("Broken")});
    // The runner passed here calls its work at once, so the result can be checked without waiting.
    EXPECT_NE(button.openUpdateDialog([](std::function<void()> work) { work(); }), nullptr)
        << "a sound snapshot still opens";
    AppPrompts::resetPresenters();
}

} // namespace
} // namespace vl::test
