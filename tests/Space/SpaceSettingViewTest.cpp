// The Space settings page: what each control writes and announces, and the snapshot list.
#include "SpaceTestSupport.h"

#include "Base/Localization.h"
#include "Base/NotificationCenter.h"
#include "Components/ShortcutButton.h"
#include "Components/ShortcutDialog.h"
#include "Components/SwitchToggle.h"
#include "Platform/InputEvent.h"
#include "Services/AppPrompts.h"
#include "Space/SnapshotCounts.h"
#include "Space/Space.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceSettingView.h"
#include "Space/SpaceWidgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QMap>
#include <QPointer>

using namespace vl;
using namespace vl::test;

namespace {

// Runs the settings page against a real SpaceManager whose snapshots live in a plain list, on the
// simulated two-screen desktop of the base class. Tests call the page's own methods, then read the
// result back from the settings store, from the list or from the widgets. The posts counter, fed
// by a SpaceConfigChanged subscription, shows which settings are announced. Tests that fill the
// list directly must post SpaceDataChanged before the page shows the new rows.
class SpaceSettingPage : public SpaceDesktopTest {
protected:
    // The base class goes first because it installs the shared desktop, clock and settings file;
    // the manager is then created with the simulated ones in place.
    void SetUp() override {
        SpaceDesktopTest::SetUp();
        manager = std::make_unique<SpaceManager>(memoryStore(stored), SpaceManager::Presenter{});
        observation = NotificationCenter::shared().observe("SpaceConfigChanged",
                                                           [this](const QVariantMap&) { ++posts; });
    }
    // Reverse of SetUp: the subscription ends and the manager is destroyed while the shared
    // desktop, clock and settings file still stand, and only then does the base class remove them.
    void TearDown() override {
        observation.reset();
        manager.reset();
        SpaceDesktopTest::TearDown();
    }
    // Leaves the id unset, so tests that append the result to the list themselves number it
    // afterwards. All screens get the same rectangle, since only their number matters here, and
    // screen 0 alone carries the flag.
    SpaceTable snapshot(const QString& name, int screens, QStringList apps) {
        SpaceTable s;
        s.name = name;
        for (int i = 0; i < screens; ++i)
            s.screens.append({i, QRectF(0, 0, 100, 100), i == 0});
        for (const auto& app : apps)
            s.windows.append(saved(app, QRectF(0, 0, 10, 10), 0));
        return s;
    }

    // The manager's store holds a reference to this list, so it is declared before the manager and
    // outlives it. Appending here bypasses the store's own id numbering.
    QList<SpaceTable> stored;
    std::unique_ptr<SpaceManager> manager;
    Observation observation;
    // Counts SpaceConfigChanged alone; a SpaceDataChanged post leaves it as it is.
    int posts = 0;
};

} // namespace

TEST_F(SpaceSettingPage, CountsShowScreensAndDistinctApplications) {
    const QString screens = localized("space.button.screens");
    const QString apps = localized("space.button.apps");
    SpaceTable legacy = snapshot("old", 2, {"a"});
    // A version 1 snapshot gets question marks for both counts, even though this one does hold two
    // screens and one window.
    legacy.version = 1;
    // Five windows but three applications: a and b each occur twice and count once.
    EXPECT_EQ(SpaceSettingView::countsText(snapshot("s", 2, {"a", "b", "a", "c", "b"})),
              "2 " + screens + "  3 " + apps);
    EXPECT_EQ(SpaceSettingView::countsText(legacy), "? " + screens + "  ? " + apps);
    // One of each takes the singular: "1 screen  1 app", not "1 screens  1 apps".
    EXPECT_EQ(SpaceSettingView::countsText(snapshot("one", 1, {"a", "a"})),
              "1 " + localized("space.button.screens.one") + "  1 " + localized("space.button.apps.one"));

    struct Case {
        const char* language;
        qint64 count;
        bool singular;
    };
    // The singular depends on the language as well as the number: French takes it for 0 too, while
    // Japanese and Traditional Chinese do not take it even for 1.
    const Case cases[] = {{"en", 1, true},  {"en", 0, false}, {"en", 2, false},
                          {"de", 1, true},  {"fr", 0, true},  {"fr", 1, true},
                          {"fr", 2, false}, {"ja", 1, false}, {"zh-Hant", 1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(takesSingular(c.language, c.count), c.singular) << c.language << " " << c.count;
}

// The expected posts are running totals, so a step inserted here shifts each later number:
// disabling and enabling give 2, a full shortcut 4, clearing it 6.
TEST_F(SpaceSettingPage, ControlsWriteTheirKeysAndAnnounceWhatTheFeatureMustSee) {
    SpaceSettingView page(*manager);
    page.setFeatureEnabled(false);
    EXPECT_EQ(SettingsStore::shared().boolValue("space"), false);
    EXPECT_FALSE(page.sections()->isEnabled());
    EXPECT_FALSE(page.disabledOverlay()->isHidden()) << "the frosted cover lies over the sections";
    EXPECT_EQ(posts, 1);
    page.setFeatureEnabled(true);
    EXPECT_TRUE(page.sections()->isEnabled());
    EXPECT_TRUE(page.disabledOverlay()->isHidden());
    // On/off rows are the kit's switches, as on the other pages.
    EXPECT_EQ(page.findChildren<QCheckBox*>().size(), 0);
    EXPECT_EQ(page.findChildren<SwitchToggle*>().size(), 2);

    page.setRestoreMode(2);
    EXPECT_EQ(Space::restoreMode(), SpaceRestoreMode::close);
    page.setSkipMinimized(false);
    EXPECT_EQ(SettingsStore::shared().boolValue("spaceSkipMinimized"), false);
    EXPECT_EQ(posts, 2); // neither of those is announced

    // A bare letter would be taken from every application: refused.
    EXPECT_FALSE(page.writeShortcut(quint16(1), 0));
    // 0xFFFF is what the key reads as when no shortcut is set. The refused call also posts
    // nothing, or the total of 4 below would not hold.
    EXPECT_EQ(Space::shortcutKey(), 0xFFFF);
    EXPECT_TRUE(page.writeShortcut(quint16(1), EventFlags::Command | EventFlags::Shift));
    EXPECT_EQ(Space::shortcutKey(), 1);
    EXPECT_EQ(Space::shortcutFlags(), EventFlags::Command | EventFlags::Shift);
    EXPECT_EQ(posts, 4);                              // key and modifiers each
    EXPECT_TRUE(page.writeShortcut(std::nullopt, 0)); // cleared
    // Clearing leaves the key at the same 0xFFFF, read here straight from the settings store, and
    // the modifiers with all 64 bits set rather than 0.
    EXPECT_EQ(SettingsStore::shared().uintValue("spaceShortcutKey"), 65535u);
    EXPECT_EQ(Space::shortcutFlags(), ~quint64(0));
    EXPECT_EQ(posts, 6);
}

// The shortcut dialog refuses a bare key before it closes: the user is told and can record
// another; the stored shortcut stays as it was.
TEST_F(SpaceSettingPage, TheShortcutDialogRefusesABareKeyAndStaysOpen) {
    QStringList prompts;
    AppPrompts::setToastPresenter([&](const QString& message) { prompts << message; });
    SpaceSettingView page(*manager);
    auto* button = page.findChild<ShortcutButton*>();
    ASSERT_TRUE(button);
    button->click();
    // The dialog is looked up from the page's top-level window. The guarded pointer turns null if
    // the dialog is deleted, which is how the check after the refused save can tell that it still
    // exists.
    QPointer<ShortcutDialog> dialog = page.window()->findChild<ShortcutDialog*>();
    ASSERT_TRUE(dialog);
    // Hands the key to the dialog directly instead of simulating key presses; the modifier value 0
    // makes it a bare key.
    dialog->shortcutRecorded(1, 0);
    drain();
    dialog->save();
    drain();
    EXPECT_EQ(prompts, QStringList{localized("space.settings.shortcut.needs_modifier")});
    EXPECT_EQ(Space::shortcutKey(), 0xFFFF);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible()) << "open for another try";

    // Emptied so that the later check covers the second attempt alone.
    prompts.clear();
    dialog->shortcutRecorded(1, EventFlags::Command | EventFlags::Shift);
    drain();
    dialog->save();
    drain();
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_EQ(Space::shortcutKey(), 1);
    EXPECT_EQ(Space::shortcutFlags(), EventFlags::Command | EventFlags::Shift);
    if (dialog) dialog->deleteLater();
    // No event loop is running to carry out deleteLater, so the deferred deletion is forced here,
    // while the page is still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The toast presenter refers to the local prompts list, so it is dropped before that list goes
    // out of scope.
    AppPrompts::resetPresenters();
}

// A name pasted with breaks or tabs is kept as typed; its row shows it on one line, as tall as any
// other row's, with the whole name in the tooltip. A direction override shows as a mark instead
// of turning the rest of the name around.
TEST_F(SpaceSettingPage, ASnapshotNameWithBreaksShowsOnOneLine) {
    SpaceSettingView page(*manager);
    const QStringList names{"Plain name", "line one\nline\ttwo\r\nthree", "R&D \u202Egnp.exe"};
    for (const QString& name : names) {
        stored.append(snapshot(name, 1, {"a"}));
        // The size is taken after the append, so the ids run 1, 2, 3.
        stored.last().id = stored.size();
    }
    NotificationCenter::shared().post("SpaceDataChanged");
    ASSERT_EQ(page.snapshotRows(), 3);
    // Keyed by the full text, so finding each original name among the keys also proves that
    // breaks, tabs and the override were kept unchanged.
    QMap<QString, SpaceWidgets::ElidedLabel*> labels;
    for (auto* label : page.findChildren<QLabel*>()) // the elided label has no meta-object of its own
        if (auto* elided = dynamic_cast<SpaceWidgets::ElidedLabel*>(label))
            labels.insert(elided->fullText(), elided);
    ASSERT_TRUE(labels.contains(names[0]) && labels.contains(names[1]) && labels.contains(names[2]));
    SpaceWidgets::ElidedLabel* broken = labels[names[1]];
    const QString shown = broken->text();
    EXPECT_TRUE(shown.startsWith("line one line") && !shown.contains('\n') && !shown.contains('\t'))
        << shown.toStdString();
    // The plain name serves as the reference height; a line break left in the shown text would
    // make this row taller.
    EXPECT_EQ(broken->sizeHint().height(), labels[names[0]]->sizeHint().height());
    EXPECT_TRUE(broken->toolTip().contains("three"));
    // The replacement character stands exactly where U+202E was, and the ampersand stays single.
    EXPECT_EQ(labels[names[2]]->text(), QString("R&D ") + QChar::ReplacementCharacter + "gnp.exe");
}

// Four rows do not scroll and five do, so the list is filled to just below the limit before the
// page itself saves the fifth.
TEST_F(SpaceSettingPage, TheListScrollsFromFiveSnapshotsAndNewOnesAreCapturedWithTheDialogsWindows) {
    SpaceSettingView page(*manager);
    EXPECT_EQ(page.snapshotRows(), 0);
    for (int i = 0; i < 4; ++i) {
        stored.append(snapshot(QString("s%1").arg(i), 1, {"a"}));
        stored.last().id = i + 1;
    }
    // A damaged snapshot still gets its row: the count below stays 4.
    stored[2].damaged = true;
    NotificationCenter::shared().post("SpaceDataChanged");
    EXPECT_EQ(page.snapshotRows(), 4);
    EXPECT_FALSE(page.listScrolls());

    // An open window that must not end up in the snapshot: the saved one holds only
    // org.example.Chosen, the window passed in, and not what is on the desktop.
    addApp(editorPid, "org.example.Editor", "Editor");
    addWindow(editorPid, "a", QRectF(10, 40, 300, 200));
    page.saveNewSnapshot({"new", SpaceScreen::all, SpaceFocusMode::disable},
                         {saved("org.example.Chosen", QRectF(1, 2, 3, 4), 0)});
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(stored.last().name, "new");
    EXPECT_EQ(stored.last().focus, SpaceFocusMode::disable);
    // The two screens are those the base class added to the simulated desktop.
    EXPECT_EQ(stored.last().screens.size(), 2);
    ASSERT_EQ(stored.last().windows.size(), 1);
    EXPECT_EQ(stored.last().windows[0].bundleIdentifier, "org.example.Chosen");
    // The test posts nothing after saving or deleting; the page brings its rows up to date by
    // itself.
    EXPECT_EQ(page.snapshotRows(), 5);
    EXPECT_TRUE(page.listScrolls());

    page.deleteSnapshot(stored.first().id);
    EXPECT_EQ(page.snapshotRows(), 4);
}

// A project path longer than any name is elided in its middle from the whole path: its file name
// stays in sight.
TEST(SpaceElidedLabel, ALongPathElidedInItsMiddleKeepsItsEnd) {
    QWidget row;
    // 9 + 200 × 5 + 10 = 1019 characters, far more than 300 pixels can show.
    const QString path = "/home/me/" + QString("deep/").repeated(200) + "report.txt";
    auto* label = SpaceWidgets::elidedLabel(path, 12, &row, Qt::ElideMiddle);
    label->setFixedWidth(300);
    row.resize(300, 40);
    row.show();
    // Lets the show and resize events arrive first, since the elided text depends on the label's
    // final width.
    QApplication::processEvents();
    EXPECT_TRUE(label->text().startsWith("/home/me/")) << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith("report.txt")) << label->text().toStdString();
}
