// The snapshot dialog: name validation, scope reloads, project paths.
#include "SpaceTestSupport.h"

#include "Base/Clock.h"
#include "Base/Localization.h"
#include "Components/ModeButtonLabel.h"
#include "Platform/Linux/InstalledApps.h"
#include "Services/ThemeIcons.h"
#include "Space/SnapshotDialog.h"
#include "Space/WindowSnapshotRow.h"
#include "support/Wait.h"

#include <QLabel>
#include <QTextDocument>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vl;
using namespace vl::test;

namespace {

// Drives the snapshot dialog with its capture, save and background work replaced by lambdas of the
// fixture. Work the dialog hands over waits in a list, in the order it was asked for, and runs
// when a test answers it by index, so a test decides which capture finishes first. Time is a
// hand-moved clock, which makes the spinner delay exact. What the dialog saves lands in fixture
// fields, where the tests read it back. The last two tests look at single rows: the text of a
// path's tooltip and the icon found through a desktop entry.
WindowSnapshot window(const QString& id, QStringList paths = {}) {
    WindowSnapshot w;
    w.bundleIdentifier = id;
    w.appName = id;
    w.relativeFrame = QRectF(0, 0, 100, 100);
    w.projectPaths = std::move(paths);
    return w;
}

class SnapshotDialogTest : public ::testing::Test {
protected:
    // The two files are left empty, since the tests only need their paths to exist. The clock is
    // installed before a test body can make a dialog, so delays pass only through advance().
    void SetUp() override {
        clock = std::make_shared<ManualClock>();
        Clock::setShared(clock);
        QFile(files.filePath("a.txt")).open(QIODevice::WriteOnly);
        QFile(files.filePath("b.txt")).open(QIODevice::WriteOnly);
    }
    // The clock is shared beyond this fixture, so it is taken out again before another test runs.
    void TearDown() override { Clock::setShared(nullptr); }

    // A dialog whose captures are answered by hand, in any order.
    std::unique_ptr<SnapshotDialog> dialog(SnapshotDialogMode mode, std::optional<SpaceTable> editing = {}) {
        // The lambdas hold this fixture, so the dialog must not outlive it; the tests keep it in a
        // local. The name starts as two blanks, so confirming needs a setName() first.
        auto d = std::make_unique<SnapshotDialog>(
            mode, std::move(editing), SnapshotDialog::Values{"  ", SpaceScreen::all, SpaceFocusMode::keep},
            [this](SpaceScreen screen) { return screen == SpaceScreen::all ? allWindows : currentWindows; },
            [this](const SnapshotDialog::Values& values, const QList<WindowSnapshot>& windows) {
                savedValues = values;
                savedWindows = windows;
            },
            nullptr, [this](std::function<void()> work) { pending.push_back(std::move(work)); });
        d->show();
        return d;
    }
    // Entries are not removed after running, so an index keeps its meaning: 0 is the first load, 1
    // the first reload. An index that was not asked for throws from at() and fails the test.
    void answer(size_t index) {
        pending.at(index)();
        drainEvents();
    }

    std::shared_ptr<ManualClock> clock;
    QTemporaryDir files;
    QList<WindowSnapshot> allWindows{window("org.example.Editor"), window("org.example.Term")};
    QList<WindowSnapshot> currentWindows{window("org.example.Term")};
    std::vector<std::function<void()>> pending;
    // Empty until the dialog saves, which is how a test tells a refused confirm() from an accepted
    // one.
    std::optional<SnapshotDialog::Values> savedValues;
    QList<WindowSnapshot> savedWindows;
};

} // namespace

TEST_F(SnapshotDialogTest, ConfirmNeedsANameThatIsNotOnlyBlanksAndPassesItUntrimmed) {
    auto d = dialog(SnapshotDialogMode::newSnapshot);
    EXPECT_TRUE(d->isLoading());
    EXPECT_FALSE(d->canConfirm());
    answer(0);
    ASSERT_FALSE(d->isLoading());
    // Spaces and tabs count as blank but a newline does not, and markup is a name like another.
    struct Case {
        QString name;
        bool ok;
    } cases[] = {{"", false}, {" \t ", false}, {"  Work", true}, {"<b>x</b>", true}, {"\n", true}};
    for (const auto& c : cases) {
        d->setName(c.name);
        EXPECT_EQ(d->canConfirm(), c.ok) << c.name.toStdString();
        EXPECT_EQ(d->confirmButton()->isEnabled(), c.ok);
    }
    // Called directly, past the disabled button: confirm() has to refuse a blank name by itself.
    d->setName(" \t");
    d->confirm();
    EXPECT_FALSE(savedValues.has_value());
    d->setName("  Work");
    d->selectFocus(SpaceFocusMode::enable);
    d->confirm();
    ASSERT_TRUE(savedValues.has_value());
    EXPECT_EQ(savedValues->name, "  Work");
    EXPECT_EQ(savedValues->focus, SpaceFocusMode::enable);
    EXPECT_EQ(savedWindows.size(), 2);
}

TEST_F(SnapshotDialogTest, OnlyTheNewestScopeReloadIsAppliedAndPathsFollowTheirApplication) {
    auto d = dialog(SnapshotDialogMode::newSnapshot);
    answer(0);
    // Row 1 of the first load is org.example.Term. The path is added before the reloads, so it has
    // to survive them.
    d->addProjectPaths({files.filePath("a.txt")}, 1); // the terminal's window
    d->selectScreen(SpaceScreen::current);            // reload 1
    d->selectScreen(SpaceScreen::all);                // reload 2
    // Two reloads are waiting, but the clock has not moved, so the list does not count as loading
    // yet.
    EXPECT_FALSE(d->isWindowListLoading());
    clock->advance(0.25);
    EXPECT_TRUE(d->isWindowListLoading()); // slower than 0.2 s: the spinner shows
    answer(2);
    EXPECT_FALSE(d->isWindowListLoading());
    ASSERT_EQ(d->windows().size(), 2);
    // This capture would give the single window of the current screen, so a count still at 2 shows
    // it was not applied.
    answer(1); // the older reload finishes last and is dropped
    ASSERT_EQ(d->windows().size(), 2);
    // The captured windows come without paths, so this one was carried over from the list before
    // the reload.
    EXPECT_EQ(d->windows()[1].projectPaths, QStringList{files.filePath("a.txt")});
    EXPECT_TRUE(d->windows()[0].projectPaths.isEmpty());
    EXPECT_EQ(d->values().screen, SpaceScreen::all);
}

TEST_F(SnapshotDialogTest, ProjectPathsAreAbsoluteExistingAndAddedOnce) {
    SpaceTable stored;
    stored.windows = {window("org.example.Editor", {files.filePath("a.txt")})};
    auto d = dialog(SnapshotDialogMode::update, stored);
    EXPECT_FALSE(d->isLoading()); // an update shows the stored windows at once
    // Of the six, a.txt is already there, the second b.txt is a repeat, missing.txt does not exist
    // and the bare "b.txt" is relative. That leaves b.txt and the directory, three paths with the
    // stored one.
    d->addProjectPaths({files.filePath("a.txt"), files.filePath("b.txt"), files.filePath("b.txt"),
                        files.filePath("missing.txt"), "b.txt", files.path()},
                       0);
    EXPECT_EQ(d->windows()[0].projectPaths,
              (QStringList{files.filePath("a.txt"), files.filePath("b.txt"), QDir::cleanPath(files.path())}));
    d->addProjectPaths({files.filePath("a.txt")}, 5); // no such window
    // An index past the paths or past the windows is ignored, so the count stays at 3.
    d->removeProjectPath(0, 7);
    d->removeProjectPath(3, 0);
    EXPECT_EQ(d->windows()[0].projectPaths.size(), 3);
    d->removeProjectPath(0, 0);
    EXPECT_EQ(d->windows()[0].projectPaths.first(), files.filePath("b.txt"));
    d->selectScreen(SpaceScreen::current); // no scope in an update
    // Nothing was queued in the whole test: neither opening an update nor choosing a screen asks
    // for a capture.
    EXPECT_TRUE(pending.empty());
}

// Every choice shows whole inside the dialog, whatever its language makes of the texts.
TEST_F(SnapshotDialogTest, NoChoiceIsCutOrLeavesTheDialog) {
    auto d = dialog(SnapshotDialogMode::newSnapshot);
    answer(0);
    drainEvents();
    const auto choices = d->findChildren<ModeButtonLabel*>();
    // The count keeps the loop below from passing on an empty list.
    ASSERT_EQ(choices.size(), 5);
    for (const ModeButtonLabel* choice : choices) {
        EXPECT_GE(choice->width(), choice->sizeHint().width()) << choice->text().toStdString();
        // Mapped to the dialog's own coordinates, so the containers in between do not matter.
        const QRect inDialog(choice->mapTo(d.get(), QPoint(0, 0)), choice->size());
        EXPECT_TRUE(d->rect().contains(inDialog)) << choice->text().toStdString();
    }
}

// Each list the dialog gets shows whole: its rows (or the line that says there are none) lie
// inside the list's view, after the first load and after every change of scope, with or without
// the spinner in between. And the dialog takes its new size in one step, never passing through
// a strip without its form on the way.
TEST_F(SnapshotDialogTest, EachWindowListShowsWholeAndTheDialogGrowsToItInOneStep) {
    auto d = dialog(SnapshotDialogMode::newSnapshot);
    QList<int> heights;
    // Notes the height at each resize; the widget already has its new size when the event arrives.
    // Returning false lets the dialog handle the event as usual.
    struct Heights : QObject {
        QList<int>* seen;
        explicit Heights(QList<int>* s) : seen(s) {}
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Resize) seen->append(static_cast<QWidget*>(watched)->height());
            return false;
        }
    } watcher(&heights);
    // The loading layout settles first, so its own resizes are not recorded as part of the growth.
    drainEvents();
    const int loadingHeight = d->height();
    d->installEventFilter(&watcher);
    answer(0);
    d->removeEventFilter(&watcher);
    ASSERT_FALSE(heights.isEmpty());
    // The bound is the smaller of the start and end heights: going from 200 to 400, a recorded
    // height of 50 fails.
    for (const int height : heights)
        EXPECT_GE(height, std::min(loadingHeight, heights.last())) << "the dialog passed through a strip";

    const auto expectWhole = [&](const char* when, int rows) {
        auto* scroll = d->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << when;
        QList<QWidget*> shown;
        // Only visible rows count, so one that is hidden cannot stand in for a row of the new
        // list.
        for (auto* row : d->findChildren<WindowSnapshotRow*>())
            if (row->isVisible()) shown << row;
        if (rows == 0)
            for (auto* label : scroll->widget()->findChildren<QLabel*>())
                if (label->isVisible() && label->text() == localized("space.window.empty")) shown << label;
        // With no rows the one expected widget is the label for the empty list, hence at least 1.
        EXPECT_EQ(shown.size(), std::max(rows, 1)) << when;
        for (QWidget* widget : shown) {
            // Measured against the viewport, not the scrolled content: a row that can only be
            // reached by scrolling fails.
            const QRect inView(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
                << when << ": a row at " << inView.y() << "+" << inView.height() << " in a view "
                << scroll->viewport()->height() << " high";
        }
    };
    expectWhole("first load", 2);
    d->selectScreen(SpaceScreen::current);
    answer(1);
    expectWhole("current screen", 1);
    currentWindows.clear();
    d->selectScreen(SpaceScreen::all);
    d->selectScreen(SpaceScreen::current);
    clock->advance(0.25); // slower than 0.2 s: the spinner shows first
    drainEvents();
    // Request 2 was the switch to all screens and stays unanswered; 3 is the newest, and its list
    // is now empty.
    answer(3);
    expectWhole("no window, after the spinner", 0);
}

TEST(WindowSnapshotRowTip, APathsTooltipShowsItsTextAsItIs) {
    WindowSnapshot window;
    window.bundleIdentifier = "org.example.Editor";
    window.projectPaths = {"/tmp/<b>bold</b> & more"};
    WindowSnapshotRow row(window, 12);
    row.resize(450, row.sizeHint().height());
    row.show();
    QStringList tips;
    for (const QLabel* label : row.findChildren<QLabel*>())
        if (!label->toolTip().isEmpty()) {
            // The tooltip is read as rich text, as a label would show it. A path put in unescaped
            // would lose its tags here and no longer match.
            QTextDocument shown;
            shown.setHtml(label->toolTip());
            tips << shown.toPlainText();
        }
    // Comparing the whole list also checks that no other label of the row has a tooltip.
    EXPECT_EQ(tips, QStringList{"/tmp/<b>bold</b> & more"});
}

// A row shows the icon its application's entry names (Icon=), looked up off the interface
// thread; an application without an entry keeps the generic picture.
TEST_F(SnapshotDialogTest, RowsShowTheIconTheirApplicationsEntryNames) {
    QTemporaryDir data;
    auto write = [&](const QString& relative, const QByteArray& bytes) {
        // QFile does not create missing directories, so the path is made first.
        QDir().mkpath(QFileInfo(data.filePath(relative)).absolutePath());
        QFile file(data.filePath(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    // Icon lookup goes by the directories a theme's index lists, so the picture's directory has to
    // be named here.
    write("icons/hicolor/index.theme",
          "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    write("applications/org.example.Editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Editor\nExec=editor\nIcon=editor-icon\n");
    QImage picture(48, 48, QImage::Format_ARGB32);
    // One flat colour, so a single pixel is enough to recognise the icon.
    picture.fill(QColor(230, 120, 40));
    QDir().mkpath(data.filePath("icons/hicolor/48x48/apps"));
    ASSERT_TRUE(picture.save(data.filePath("icons/hicolor/48x48/apps/editor-icon.png")));
    // Set before the dialog is made, so that its rows look in the temporary directory.
    themeicons::setDesktop(
        std::make_shared<LinuxInstalledApps>(LinuxInstalledApps::Locations{{data.path()}, {}, {}, "en"}),
        {data.path()});

    allWindows = {window("org.example.Editor"), window("wmclass:xterm")};
    auto d = dialog(SnapshotDialogMode::newSnapshot);
    answer(0);
    const auto rows = d->findChildren<WindowSnapshotRow*>();
    ASSERT_EQ(rows.size(), 2);
    auto centreOf = [](WindowSnapshotRow* row) {
        const QImage image = row->findChild<QLabel*>("appIcon")->pixmap().toImage();
        return image.pixelColor(image.width() / 2, image.height() / 2);
    };
    const QColor generic = centreOf(rows[1]);
    // The lookup runs on another thread, so the icon may arrive after the row is already shown.
    ASSERT_TRUE(vl::test::waitUntil([&] { return centreOf(rows[0]) == QColor(230, 120, 40); }, 10000));
    // Checked once the other icon is in, so a picture given to the wrong row would show.
    EXPECT_EQ(centreOf(rows[1]), generic);
    // The setting outlives this test while its directory does not, so it is cleared.
    themeicons::setDesktop(nullptr, {});
}
