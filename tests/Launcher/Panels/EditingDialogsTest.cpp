/*
 * Tests the dialogs and the menu that edit panels, links and spaces, from the rules for an empty
 * name to what PanelActions leaves in the store. The dialogs are worked through their buttons and
 * methods, and callbacks note what they hand over. Most FileFolderDialog tests bring their own
 * picker or check function calls, so the test decides what was picked. Errors and confirmation
 * questions are collected in the fixture's lists. Answers from a worker or the store come later,
 * so settleAll or waitUntil has to run before they are checked.
 */
#include "EditingFixture.h"

#include "Base/Localization.h"
#include "Launcher/Data/BlockingWork.h"
#include "Launcher/Panels/AddEditDialog.h"
#include "Launcher/Panels/FileFolderDialog.h"
#include "Launcher/Panels/PanelActions.h"
#include "Launcher/Panels/PanelMenu.h"
#include "Launcher/Panels/PanelWidthDialog.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <atomic>
#include <vector>

namespace vl::test {
namespace {

// A link is the one thing here that may be confirmed with an empty name; for panels and spaces the
// button stays off until the field has text.
TEST(AddEditDialogModes, TextsAndTheEmptyNameRulePerMode) {
    struct Case {
        AddEditDialogMode mode;
        const char* title;
        const char* confirm;
        bool emptyConfirms;
    };
    const Case cases[] = {
        {AddEditDialogMode::addMainPanel, "launcher.add.panel.dialog.title", "quova.message.add", false},
        {AddEditDialogMode::addSubPanel, "launcher.add.subpanel.dialog.title", "quova.message.add", false},
        {AddEditDialogMode::editPanel, "launcher.panel.dialog.edit_name.title", "quova.message.confirm",
         false},
        {AddEditDialogMode::editLink, "launcher.dialog.custom_name.title", "quova.message.confirm", true},
        {AddEditDialogMode::editSpace, "space.dialog.edit.title", "quova.message.confirm", false},
        {AddEditDialogMode::duplicateSpace, "space.dialog.duplicate.title", "quova.message.confirm", false},
    };
    for (const Case& c : cases) {
        QStringList confirmed;
        AddEditDialog dialog(c.mode, QString(), [&](const QString& name) { confirmed << name; });
        EXPECT_EQ(dialog.windowTitle(), localized(c.title));
        EXPECT_EQ(dialog.confirmButton()->text(), localized(c.confirm));
        EXPECT_EQ(dialog.width(), 300);
        EXPECT_EQ(dialog.confirmButton()->isEnabled(), c.emptyConfirms) << c.title;
        // Called directly, since a click on a disabled button would not get this far. The method
        // has to keep the rule itself: with an empty field the callback runs once for a link and
        // not at all in the other modes.
        dialog.confirm();
        EXPECT_EQ(confirmed.size(), c.emptyConfirms ? 1 : 0) << c.title;
        // Blanks count as a name; the presenter decides what to do with them.
        dialog.field()->setText("   ");
        EXPECT_TRUE(dialog.confirmButton()->isEnabled());
    }
}

TEST(AddEditDialogModes, ConfirmHandsOverTheUntrimmedTextAndCancelNothing) {
    QStringList confirmed;
    AddEditDialog dialog(AddEditDialogMode::addSubPanel, " Tools ",
                         [&](const QString& n) { confirmed << n; });
    // The same dialog is cancelled and then confirmed, so its result goes from Rejected to
    // Accepted, and the list shows which of the two handed over the name.
    dialog.cancelButton()->click();
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    dialog.confirmButton()->click();
    // The blanks on both sides are still there; trimming is not the dialog's task.
    EXPECT_EQ(confirmed, QStringList{" Tools "});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Uses the fixture for its store, its model and its lists of errors and questions.
class EditingDialogs : public EditingFixture {};

TEST_F(EditingDialogs, FileFolderDialogChecksThePathAndAddsOnce) {
    QStringList added;
    // Keeps the picker's callback, so that the test can answer a choice at the moment and with the
    // result it wants.
    std::function<void(FileFolderDialog::PickResult)> answer;
    std::vector<std::function<void()>> background; // the worker, run when the test says
    auto runBackground = [&] {
        // The queue is emptied before its jobs run, so a job runs once, and one that queues more
        // work does not change the list being walked.
        for (auto& work : std::exchange(background, {}))
            work();
        // Lets the answers of the jobs reach the dialog.
        settleAll();
    };
    FileFolderDialog dialog(
        FileFolderDialogMode::file, [&](const QString& path) { added << path; }, nullptr,
        [&](FileFolderDialogMode, QWidget*, std::function<void(FileFolderDialog::PickResult)> done) {
            answer = std::move(done);
        },
        [&](std::function<void()> work) { background.push_back(std::move(work)); });
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    dialog.chooseButton()->click();
    // Neither a path nor an error means that the user closed the picker: Add stays off and no
    // message appears, which the count of one error further down confirms.
    answer({std::nullopt, std::nullopt}); // cancelled
    settleAll();
    EXPECT_FALSE(dialog.addButton()->isEnabled());

    dialog.choose();
    // The message contains "%1" itself and has to arrive unchanged. A further arg() on the
    // finished text would replace it.
    answer({std::nullopt, QString("disk %1 unreadable")});
    settleAll();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], localized("launcher.error.select_file_failed").arg("disk %1 unreadable"));

    const QString file = makeFile("gone.txt");
    dialog.choose();
    answer({file, std::nullopt});
    settleAll();
    EXPECT_EQ(dialog.pathField()->text(), file);
    ASSERT_TRUE(dialog.addButton()->isEnabled());
    // The file existed when it was picked and is gone when Add is clicked, so the check has to
    // happen at Add and cannot rest on the choice.
    QFile::remove(file);
    const qsizetype errorsBefore = errors.size();
    dialog.addButton()->click();
    // Checked on the worker: Add waits for the answer, nothing is said before it.
    EXPECT_FALSE(dialog.addButton()->isEnabled());
    EXPECT_EQ(errors.size(), errorsBefore);
    runBackground();
    EXPECT_EQ(errors.last(), localized("launcher.error.path_not_exists"));
    // After a refusal the path stays and Add is on again, so the user can try once more without
    // picking anew.
    EXPECT_EQ(dialog.selectedPath(), file);
    EXPECT_TRUE(dialog.addButton()->isEnabled());
    EXPECT_TRUE(added.isEmpty());

    // Makes the same path exist again, so the retry succeeds without another choice.
    makeFile("gone.txt");
    dialog.confirm();
    EXPECT_FALSE(dialog.addButton()->isEnabled()); // one add at a time
    // The second call comes while the first check is still waiting and has no effect; otherwise
    // the path would be in the list twice.
    dialog.confirm();
    runBackground();
    EXPECT_EQ(added, QStringList{file});
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// On the pool, as the sheet runs: the main thread never looks at the file.
TEST_F(EditingDialogs, FileFolderDialogLooksAtThePathOnAWorker) {
    const QString folder = makeFolder("Picked");
    const QString file = makeFile("picked.txt");
    struct Case {
        FileFolderDialogMode mode;
        QString path;
        const char* refusal; // a message key, or null when added
    };
    // A path of the wrong kind and a missing path get different messages, so the user learns which
    // of the two it is.
    const Case cases[] = {
        {FileFolderDialogMode::file, file, nullptr},
        {FileFolderDialogMode::folder, folder, nullptr},
        {FileFolderDialogMode::file, folder, "launcher.error.path_not_file"},
        {FileFolderDialogMode::folder, file, "launcher.error.path_not_folder"},
        {FileFolderDialogMode::file, file + ".missing", "launcher.error.path_not_exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        errors.clear();
        // Atomic, so the count holds on whichever thread the callback runs.
        std::atomic<int> added{0};
        // No function for running background work is passed here, unlike in the test above, so the
        // dialog uses its own worker. The picker answers at once, inside the call.
        FileFolderDialog dialog(
            c.mode, [&](const QString&) { ++added; }, nullptr,
            [&](FileFolderDialogMode, QWidget*, std::function<void(FileFolderDialog::PickResult)> done) {
                done({c.path, std::nullopt});
            });
        dialog.choose();
        settleAll();
        // Read after the choice has settled, so the comparison covers the check made by confirm().
        const int onMainBefore = blockingwork::countOnMainThread();
        dialog.confirm();
        // Waits for either outcome, a message or an accepted dialog, as both come from the
        // worker's answer.
        ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty() || dialog.result() == QDialog::Accepted; }));
        EXPECT_EQ(blockingwork::countOnMainThread(), onMainBefore) << "the path looked at on the main thread";
        if (c.refusal) {
            EXPECT_EQ(errors, QStringList{localized(c.refusal)});
            EXPECT_EQ(added, 0);
            EXPECT_TRUE(dialog.addButton()->isEnabled());
        } else {
            EXPECT_TRUE(errors.isEmpty());
            EXPECT_EQ(added, 1);
        }
    }
}

TEST_F(EditingDialogs, FileFolderPathFieldIsReadOnlyAndThePickerStartsAtHome) {
    for (const FileFolderDialogMode mode : {FileFolderDialogMode::file, FileFolderDialogMode::folder}) {
        // Without a picker of the test's own the dialog opens a QFileDialog.
        FileFolderDialog dialog(mode, [](const QString&) {});
        QLineEdit* field = dialog.pathField();
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_FALSE(field->hasFrame());
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
        // With the background of the window and no frame, the field looks like plain text and not
        // like something to type in.
        EXPECT_EQ(field->palette().color(QPalette::Base), field->palette().color(QPalette::Window));
        dialog.choose();
        settleAll();
        // Found as a child of the dialog, so this relies on the dialog being the parent of the
        // chooser.
        auto* chooser = dialog.findChild<QFileDialog*>();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->directory().absolutePath(), QDir(QDir::homePath()).absolutePath());
        // The chooser is closed before the dialog that owns it goes out of scope.
        chooser->reject();
        settleAll();
    }
}

// Calls the check directly, without a dialog or a worker. It returns a message key, or nothing
// when the path fits the mode; the folder with the ".desktop" suffix still counts as a folder.
TEST_F(EditingDialogs, FileFolderKindsAreChecked) {
    const QString folder = makeFolder("Tool.desktop");
    const QString file = makeFile("plain.txt");
    EXPECT_EQ(FileFolderDialog::checkPath(FileFolderDialogMode::file, folder),
              "launcher.error.path_not_file");
    EXPECT_EQ(FileFolderDialog::checkPath(FileFolderDialogMode::folder, file),
              "launcher.error.path_not_folder");
    EXPECT_EQ(FileFolderDialog::checkPath(FileFolderDialogMode::folder, folder), std::nullopt);
    EXPECT_EQ(FileFolderDialog::checkPath(FileFolderDialogMode::file, file), std::nullopt);
    EXPECT_EQ(FileFolderDialog::checkPath(FileFolderDialogMode::file, file + ".missing"),
              "launcher.error.path_not_exists");
}

TEST_F(EditingDialogs, WidthDialogFallsBackToTheDefaultWidthAndStoresNoneForIt) {
    const qint64 panel = addPanel("Wide");
    const QString key = "launcherPanelWidth";
    // A missing, a zero and a negative setting all lead to 230. The invalid QVariant stands for
    // the missing one and has the key removed.
    for (const QVariant& stored : {QVariant(), QVariant(0.0), QVariant(-5.0)}) {
        if (stored.isValid())
            SettingsStore::shared().setValue(key, stored);
        else
            SettingsStore::shared().remove(key);
        EXPECT_EQ(PanelWidthDialog::defaultWidth(), 230) << stored.toString().toStdString();
    }
    SettingsStore::shared().setValue(key, 250.0);
    // A panel without a width of its own reports none, not the 250 from the settings; the dialog
    // is what falls back to that value.
    EXPECT_EQ(PanelWidthDialog::currentWidthOf(*store, panel), std::nullopt);
    PanelWidthDialog shown(*store, panel, "Wide", std::nullopt);
    EXPECT_EQ(shown.panelWidth(), 250);
    EXPECT_EQ(shown.valueLabel()->text(), "250");

    PanelWidthDialog own(*store, panel, "Wide", std::nullopt);
    own.setPanelWidth(300);
    own.save();
    settleAll();
    // The width is read back as text from a column of real numbers, hence "300.0".
    EXPECT_EQ(storeFixture.raw().text("SELECT panel_width FROM panels WHERE name = 'Wide'"), "300.0");
    EXPECT_EQ(PanelWidthDialog::currentWidthOf(*store, panel), 300);

    PanelWidthDialog reset(*store, panel, "Wide", 300);
    // The dialog shows the default of 250, but saving writes no width at all instead of 250, so
    // the panel is again one without a width of its own.
    reset.useDefault();
    EXPECT_EQ(reset.panelWidth(), 250);
    reset.save();
    settleAll();
    EXPECT_EQ(storeFixture.raw().text("SELECT panel_width FROM panels WHERE name = 'Wide'"), std::nullopt);

    PanelWidthDialog cancelled(*store, panel, "Wide", std::nullopt);
    // A changed value that was not saved must leave no trace in the store.
    cancelled.setPanelWidth(120);
    cancelled.cancelButton()->click();
    settleAll();
    EXPECT_EQ(storeFixture.raw().text("SELECT panel_width FROM panels WHERE name = 'Wide'"), std::nullopt);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(EditingDialogs, PanelMenuEntriesFollowThePanel) {
    PanelTable main;
    main.id = 4;
    main.isVisible = true;
    // "-" marks a separator. The visibility entry names what a click would do: a visible panel
    // offers "invisible" and a hidden one "visible".
    const QStringList expected{"launcher.panel.settings.add_folder",   "launcher.panel.settings.add_file",
                               "launcher.panel.settings.add_web",      "-",
                               "launcher.panel.settings.invisible",    "launcher.panel.settings.edit_name",
                               "launcher.panel.settings.custom_width", "-",
                               "launcher.panel.settings.remove_panel"};
    EXPECT_EQ(panelmenu::entryKeys(main), expected);
    PanelTable hiddenSub = main;
    hiddenSub.isSub = true;
    hiddenSub.isVisible = false;
    const QStringList sub = panelmenu::entryKeys(hiddenSub);
    // The custom width belongs to main panels; a sub-panel has no such entry.
    EXPECT_FALSE(sub.contains("launcher.panel.settings.custom_width"));
    EXPECT_TRUE(sub.contains("launcher.panel.settings.visible"));

    QStringList ran;
    PanelMenuActions actions;
    // Two entries share this action, and the mode tells them apart.
    actions.addPath = [&](FileFolderDialogMode mode) {
        ran << (mode == FileFolderDialogMode::folder ? "folder" : "file");
    };
    actions.addWeb = [&] { ran << "web"; };
    actions.toggleVisibility = [&] { ran << "visibility"; };
    actions.rename = [&] { ran << "rename"; };
    actions.customWidth = [&] { ran << "width"; };
    actions.remove = [&] { ran << "remove"; };
    QMenu menu;
    panelmenu::build(menu, main, actions);
    // Triggering the entries from top to bottom shows that each is tied to its own action: nine
    // entries less two separators give the seven names below.
    for (QAction* action : menu.actions())
        if (!action->isSeparator()) action->trigger();
    EXPECT_EQ(ran, (QStringList{"folder", "file", "web", "visibility", "rename", "width", "remove"}));
}

TEST_F(EditingDialogs, PanelActionsRenameHideAndRemoveAfterConfirmation) {
    const qint64 id = addPanel("Old");
    loadModel();
    PanelActions actions(*model, *store, [this](bool) { ++layoutUpdates; });
    // Reads the panel anew each time, since the actions take a copy and an old one would still
    // have the former name and visibility. With no main panel left, value(0) returns a default
    // PanelTable instead of failing.
    auto panel = [&] {
        settleAll();
        return store->mainPanels().value(0);
    };
    // An empty name is ignored, while the blanks around "New" below are kept as typed.
    actions.confirmRename(panel(), "");
    EXPECT_EQ(panel().name, "Old");
    actions.confirmRename(panel(), "  New  ");
    EXPECT_EQ(panel().name, "  New  ");
    actions.toggleVisibility(panel());
    EXPECT_FALSE(panel().isVisible);
    actions.confirmAddSubPanel(panel(), " Sub ");
    settleAll();
    ASSERT_EQ(store->subPanels(id).size(), 1);
    EXPECT_EQ(store->subPanels(id).first().name, " Sub ");
    // Two renames, a change of visibility and a new sub-panel have asked for one layout update
    // between them.
    EXPECT_EQ(layoutUpdates, 1);

    actions.remove(panel());
    ASSERT_EQ(confirmTitles, QStringList{localized("launcher.panel.dialog.remove.title").arg("  New  ")});
    // The panel has no links, so the question names the sub-panel and says nothing about links.
    EXPECT_EQ(confirmMessages,
              QStringList{localized("launcher.panel.dialog.remove.subpanels.one")
                              .arg(localized("launcher.panel.dialog.remove.name").arg(" Sub "))});
    EXPECT_EQ(panel().id, id); // nothing yet: the alert is up
    // Runs what the user's yes would run. The panel and its sub-panel then go together.
    pendingConfirm();
    settleAll();
    EXPECT_TRUE(store->mainPanels().isEmpty());
    EXPECT_TRUE(store->subPanels(id).isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

// The question before a removal names every sub-panel that goes with the panel, in their order,
// and the number of links of them all; a panel without sub-panels is asked with its title alone.
// Panels elsewhere and their links are not counted.
TEST_F(EditingDialogs, RemovingAPanelNamesItsSubPanelsAndCountsTheLinksThatGoWithIt) {
    const qint64 work = addPanel("Work");
    const qint64 other = addPanel("Other");
    const qint64 fun = store->addSubPanel("Entertainment", work);
    const qint64 music = store->addSubPanel("Music", work);
    const qint64 news = store->addSubPanel("News", other);
    store->loadPanels();
    settle(*store);
    // "Work" has 2 links, "Entertainment" 2 and "Music" 1, which makes the 5 in the question for
    // "Work". "Other" and "News" have 1 each, which makes 2.
    for (const auto& [name, panelId] : std::initializer_list<std::pair<const char*, qint64>>{{"w1", work},
                                                                                             {"w2", work},
                                                                                             {"f1", fun},
                                                                                             {"f2", fun},
                                                                                             {"m1", music},
                                                                                             {"o1", other},
                                                                                             {"n1", news}})
        placeFolder(name, panelId, 1);
    loadModel();
    PanelActions actions(*model, *store);
    const auto panelNamed = [&](const QString& name) {
        for (const PanelTable& p : store->panels())
            if (p.name == name) return p;
        // A name that is not found is reported as a failure, and the empty table lets the test go
        // on to its end.
        ADD_FAILURE() << "no panel " << name.toStdString();
        return PanelTable{};
    };
    const auto quoted = [](const char* name) {
        return localized("launcher.panel.dialog.remove.name").arg(name);
    };
    struct Case {
        const char* panel;
        QString message;
    };
    // "Entertainment" has two links and still gets an empty message: links are counted in the
    // question for a panel with sub-panels.
    const Case cases[] = {
        {"Work", localized("launcher.panel.dialog.remove.subpanels.other")
                         .arg(quoted("Entertainment") + localized("launcher.panel.dialog.remove.separator") +
                              quoted("Music")) +
                     " " + localized("launcher.panel.dialog.remove.links.other").arg(5)},
        {"Other", localized("launcher.panel.dialog.remove.subpanels.one").arg(quoted("News")) + " " +
                      localized("launcher.panel.dialog.remove.links.other").arg(2)},
        {"Entertainment", QString()},
        {"Music", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        confirmTitles.clear();
        confirmMessages.clear();
        // The confirmation is not run, so nothing is removed and the later cases find all the
        // panels and links in place.
        actions.remove(panelNamed(c.panel));
        // The list was cleared before, and joining it makes a second question show up as a
        // difference.
        EXPECT_EQ(confirmTitles.join('|').toStdString(),
                  localized("launcher.panel.dialog.remove.title").arg(c.panel).toStdString());
        EXPECT_EQ(confirmMessages.join('|').toStdString(), c.message.toStdString());
    }
    // In English, as the user reads it.
    EXPECT_EQ(cases[1].message.toStdString(),
              "Its sub-panel “News” goes with it. 2 links are removed in all.");
    // None of the cases ends up with a single link, so the singular text is checked here by
    // itself.
    EXPECT_EQ(localized("launcher.panel.dialog.remove.links.one").toStdString(), "1 link is removed in all.");
}

TEST_F(EditingDialogs, PanelStoreFailuresAreShown) {
    addPanel("Locked");
    loadModel();
    // Taken before the writes are refused, this copy supplies the id and the name that the
    // messages are expected to show.
    const PanelTable panel = store->mainPanels().value(0);
    // The triggers make SQLite abort each update of and insert into panels. They have to come
    // after addPanel, whose own insert would be refused too.
    ASSERT_TRUE(storeFixture.raw().exec(
        "CREATE TRIGGER refuse BEFORE UPDATE ON panels BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    ASSERT_TRUE(storeFixture.raw().exec(
        "CREATE TRIGGER refuseNew BEFORE INSERT ON panels BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    PanelActions actions(*model, *store);
    {
        // The writes are queued: nothing waits for the busy store, and the answers come later.
        QueueHold hold(*store);
        actions.confirmRename(panel, "Other");
        actions.toggleVisibility(panel);
        // Declared after the hold, the dialog is destroyed before the queue is let go. Its failed
        // write is answered when the dialog is gone and must be reported all the same.
        PanelWidthDialog width(*store, panel.id, panel.name, std::nullopt);
        width.setPanelWidth(150);
        width.save();
        actions.confirmAddSubPanel(panel, "Sub");
        EXPECT_FALSE(hold.timedOut()) << "the interface thread waited for the store";
        EXPECT_TRUE(errors.isEmpty());
    }
    // The hold has ended with its block, so the four writes can now run and fail. Their answers
    // may need several rounds to come in.
    ASSERT_TRUE(waitUntil([&] {
        settleAll();
        return errors.size() == 4;
    }));
    // The messages come in the order of the calls. The last one names the new sub-panel, the
    // others the panel that could not be changed.
    EXPECT_EQ(errors, (QStringList{localized("launcher.panel.error.rename_failed").arg("Locked"),
                                   localized("launcher.panel.error.visibility_failed").arg("Locked"),
                                   localized("launcher.panel.error.width_failed").arg("Locked"),
                                   localized("launcher.panel.error.add_sub_panel_failed").arg("Sub")}));
    // The panel list must not keep the new name of a write that failed, nor show a sub-panel that
    // was not stored.
    EXPECT_EQ(store->mainPanels().value(0).name, "Locked");
    EXPECT_TRUE(store->subPanels(panel.id).isEmpty());
}

} // namespace
} // namespace vl::test
