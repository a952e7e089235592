// Restoring snapshots on the simulated desktop: placing windows, the other windows, Focus,
// and bringing back missing windows from installed applications.
#include "SpaceTestSupport.h"

#include "Base/NotificationCenter.h"
#include "Space/LiveDesktop.h"
#include "Space/SpaceCapture.h"
#include "Space/SpaceGeometry.h"
#include "Space/SpaceRestore.h"
#include "Space/WindowPlacement.h"

#include <QDir>
#include <QFile>

#include <functional>

using namespace vl;
using namespace vl::test;

namespace {

const QString editor = QStringLiteral("org.example.Editor");
const QString term = QStringLiteral("org.example.Term");
const QString other = QStringLiteral("org.example.Other");

class SpaceRestoreRun : public SpaceDesktopTest {
protected:
    void SetUp() override {
        SpaceDesktopTest::SetUp();
        addApp(editorPid, editor, "Editor");
        addApp(otherPid, other, "Other");
    }

    // Starts a restore; it runs as far as the clock is moved, and lives until the test ends.
    SpaceRestore& restore(const SpaceTable& space, SpaceRestoreMode mode = SpaceRestoreMode::keep) {
        runs.push_back(std::make_unique<SpaceRestore>(space, mode, *desktop, *opener));
        SpaceRestore& run = *runs.back();
        QObject::connect(&run, &SpaceRestore::finished, [this] { ++finishedCount; });
        run.start();
        drain();
        return run;
    }
    void TearDown() override {
        runs.clear();
        SpaceDesktopTest::TearDown();
    }

    // A window of a new process of the application appears, as a started program's would.
    WindowNumber openWindowOf(const QString& id, std::int32_t pid, const QString& title) {
        if (!desktop->application(pid)) addApp(pid, id, id.section('.', -1));
        return addWindow(pid, title, QRectF(50, 50, 400, 300));
    }

    int finishedCount = 0;
    std::vector<std::unique_ptr<SpaceRestore>> runs;
};

} // namespace

TEST_F(SpaceRestoreRun, PlacesEachSavedWindowOnItsMappedScreenAndClaimsEachLiveWindowOnce) {
    const WindowNumber first = addWindow(editorPid, "a.txt", QRectF(10, 40, 300, 200));
    const WindowNumber second = addWindow(editorPid, "a.txt", QRectF(20, 50, 300, 200));
    const WindowNumber notes = addWindow(editorPid, "notes", QRectF(30, 60, 300, 200));
    const auto& run = restore(twoScreenSnapshot({saved(editor, QRectF(60, 60, 800, 600), 1, "notes"),
                                                 saved(editor, QRectF(100, 100, 500, 400), 0, "a.txt"),
                                                 saved(editor, QRectF(200, 150, 500, 400), 0, "a.txt")}));
    EXPECT_TRUE(run.isFinished());
    EXPECT_EQ(finishedCount, 0) << "the frames are read back first";
    advance(WindowPlacement::readBackDelay);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(frameOf(notes), QRectF(1500, 260, 800, 600)); // by title, on the second screen
    // Two saved windows of the same title take the two live ones, in window-list order.
    const QList<QRectF> placed{frameOf(first), frameOf(second)};
    EXPECT_TRUE(placed.contains(QRectF(100, 100, 500, 400)));
    EXPECT_TRUE(placed.contains(QRectF(200, 150, 500, 400)));
    EXPECT_EQ(run.context().usedWindows.size(), 3u);
    EXPECT_TRUE(opener->log().isEmpty()); // nothing had to be opened
}

TEST_F(SpaceRestoreRun, WindowsOfUnmappedScreensAreNeitherPlacedNorOpenedAndCloseWindowsAreLeftAlone) {
    desktop = std::make_shared<sim::SimDesktop>(); // one screen only
    WindowSystem::setShared(desktop);
    desktop->addScreen({0, 0, 1440, 900}, {0, 25, 1440, 875});
    addApp(editorPid, editor, "Editor");
    const WindowNumber near = addWindow(editorPid, "a", QRectF(103, 97, 802, 598));
    opener->install({term, false, {}, {}});
    restore(twoScreenSnapshot(
        {saved(editor, QRectF(100, 100, 800, 600), 0), saved(term, QRectF(60, 60, 800, 600), 1)}));
    EXPECT_TRUE(actions("frame").isEmpty()); // within 5 points: not touched
    EXPECT_EQ(frameOf(near), QRectF(103, 97, 802, 598));
    EXPECT_TRUE(opener->log().isEmpty()); // the second screen's terminal is not started
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(SpaceRestoreRun, AWindowSavedMinimizedIsMovedButNotShownAndAFileManagerNeedsATitle) {
    addApp(termPid, "org.gnome.Nautilus", "Files");
    const WindowNumber untitled = addWindow(termPid, "", QRectF(10, 40, 300, 200));
    const WindowNumber doc = addWindow(editorPid, "doc", QRectF(10, 40, 300, 200), true);
    WindowSnapshot minimized = saved(editor, QRectF(100, 100, 500, 400), 0);
    minimized.isMinimized = true;
    opener->showFoldersWorks = false;
    restore(twoScreenSnapshot({minimized, saved("org.gnome.Nautilus", QRectF(0, 0, 500, 400), 0)}));
    EXPECT_EQ(frameOf(doc), QRectF(100, 100, 500, 400));
    EXPECT_TRUE(desktop->find(doc)->minimized);
    EXPECT_TRUE(actions("activate-app").filter(QString::number(editorPid)).isEmpty());
    EXPECT_EQ(frameOf(untitled), QRectF(10, 40, 300, 200)); // untitled file-manager windows are never claimed
}

TEST_F(SpaceRestoreRun, OtherWindowsOnMappedScreensAreMinimizedOrClosedExactlyAndNothingQuits) {
    const WindowNumber ours = addWindow(editorPid, "a", QRectF(100, 100, 500, 400));
    const WindowNumber extra = addWindow(editorPid, "b", QRectF(200, 200, 500, 400));
    const WindowNumber stranger = addWindow(otherPid, "x", QRectF(105, 103, 500, 400)); // near ours
    const WindowNumber stubborn = addWindow(otherPid, "y", QRectF(1600, 300, 400, 300));
    desktop->find(stubborn)->hasCloseButton = false;
    addApp(desktop->ownPid(), "vantaloop", "Vantaloop");
    const WindowNumber mine = addWindow(desktop->ownPid(), "settings", QRectF(300, 300, 300, 300));
    const SpaceTable space = twoScreenSnapshot({saved(editor, QRectF(100, 100, 500, 400), 0)});

    restore(space, SpaceRestoreMode::minimize);
    QStringList minimized = actions("minimize");
    minimized.sort();
    QStringList expected{QString("minimize %1").arg(stranger), QString("minimize %1").arg(stubborn)};
    expected.sort();
    EXPECT_EQ(minimized.join(", ").toStdString(), expected.join(", ").toStdString());
    EXPECT_FALSE(desktop->find(ours)->minimized);
    EXPECT_FALSE(desktop->find(extra)->minimized); // the snapshot's own application keeps its extras

    for (WindowNumber id : {stranger, stubborn})
        desktop->find(id)->minimized = false;
    desktop->clearActionLog();
    restore(space, SpaceRestoreMode::close);
    EXPECT_EQ(desktop->find(stranger), nullptr);
    ASSERT_NE(desktop->find(stubborn), nullptr); // no polite close: it stays open
    EXPECT_TRUE(actions("quit").isEmpty());
    EXPECT_TRUE(actions("shortcut").isEmpty());
    EXPECT_NE(desktop->find(mine), nullptr);

    desktop->clearActionLog();
    restore(space, SpaceRestoreMode::keep);
    EXPECT_TRUE(actions("minimize").isEmpty());
    EXPECT_TRUE(actions("close-button").isEmpty());
}

TEST_F(SpaceRestoreRun, FocusIsSwitchedOnlyWhenTheSnapshotAsksForAChange) {
    int posts = 0;
    const auto observation =
        NotificationCenter::shared().observe("FocusConfigChanged", [&](const QVariantMap&) { ++posts; });
    SpaceTable space = twoScreenSnapshot({});
    struct Step {
        SpaceFocusMode mode;
        bool focusAfter;
        int postsAfter;
    } steps[] = {{SpaceFocusMode::keep, false, 0},
                 {SpaceFocusMode::enable, true, 1},
                 {SpaceFocusMode::enable, true, 1},
                 {SpaceFocusMode::disable, false, 2}};
    for (const auto& step : steps) {
        space.focus = step.mode;
        restore(space);
        drain();
        EXPECT_EQ(SettingsStore::shared().boolOr("focus", false), step.focusAfter);
        EXPECT_EQ(posts, step.postsAfter);
    }
}

TEST_F(SpaceRestoreRun,
       AnApplicationThatIsNotRunningStartsWithItsExistingPathsAndIsWaitedForWhileItStartsSlowly) {
    QTemporaryDir files;
    const QString doc = files.filePath("doc.txt");
    QFile(doc).open(QIODevice::WriteOnly);
    int launches = 0;
    opener->install({term, false, [&](const QStringList&) { ++launches; }, {}});
    restore(twoScreenSnapshot({saved(term, QRectF(10, 10, 600, 400), 0, std::nullopt,
                                     {doc, files.filePath("gone.txt"), "relative.txt"}),
                               saved(term, QRectF(700, 10, 600, 400), 0)}));
    EXPECT_EQ(opener->log(), QStringList{"launch " + term + " " + doc});

    advance(10.0); // the program takes ten seconds to show its window
    EXPECT_EQ(finishedCount, 0);
    const WindowNumber first = openWindowOf(term, termPid, "one");
    advance(0.1);
    EXPECT_EQ(frameOf(first), QRectF(10, 10, 600, 400));
    // The second saved window finds the application running with every window taken: the
    // reopen attempts begin with activating it, then starting its entry again.
    advance(2.2);
    EXPECT_EQ(opener->log().size(), 2);
    EXPECT_EQ(opener->log().last(), "launch " + term);
    const WindowNumber second = openWindowOf(term, termPid + 1, "two"); // one process per window
    advance(0.2);
    EXPECT_EQ(frameOf(second), QRectF(700, 10, 600, 400));
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(launches, 2);
}

TEST_F(SpaceRestoreRun, AnApplicationThatShowsWindowsOnlyHasThemPlaced) {
    const WindowNumber only = addWindow(editorPid, "a", QRectF(10, 40, 300, 200));
    opener->install({editor, true, {}, {}});
    restore(twoScreenSnapshot(
        {saved(editor, QRectF(20, 40, 300, 200), 0), saved(editor, QRectF(500, 40, 300, 200), 0)}));
    EXPECT_EQ(frameOf(only), QRectF(20, 40, 300, 200));
    EXPECT_TRUE(opener->log().isEmpty()); // the second saved window is not reopened
    advance(WindowPlacement::readBackDelay);
    EXPECT_EQ(finishedCount, 1);
}

TEST_F(SpaceRestoreRun,
       MissingWindowsTryTheEntryTheNewWindowActionAndThenTheShortcutIntoTheAppsActiveWindow) {
    struct Case {
        const char* name;
        bool hasNewWindowAction;
        bool activationRefused; // another application's window stays active
        QStringList expectedLog;
        int expectedShortcuts;
        bool secondPlaced;
    } cases[] = {
        {"action opens it", true, false, {"launch " + term, "launch " + term, "new-window " + term}, 0, true},
        {"shortcut opens it", false, false, {"launch " + term, "launch " + term}, 1, true},
        {"shortcut never to another app", false, true, {"launch " + term, "launch " + term}, 0, false},
    };
    for (const auto& c : cases) {
        SetUp();
        const WindowNumber stranger = addWindow(otherPid, "x", QRectF(900, 500, 300, 200));
        desktop->focus(stranger);
        desktop->refuseActivation = c.activationRefused;
        int launches = 0;
        int shortcuts = 0;
        WindowNumber first = 0;
        opener->install({term, c.hasNewWindowAction,
                         [&](const QStringList&) {
                             if (launches++ == 0) first = openWindowOf(term, termPid, "one");
                         },
                         [&] { openWindowOf(term, termPid, "two"); }});
        desktop->onNewWindowShortcut = [&](WindowNumber target) {
            ++shortcuts;
            EXPECT_EQ(target, first) << c.name;
            openWindowOf(term, termPid, "two");
        };
        finishedCount = 0;
        restore(twoScreenSnapshot(
            {saved(term, QRectF(10, 40, 300, 200), 0), saved(term, QRectF(500, 40, 300, 200), 0)}));
        advance(7.0);
        EXPECT_EQ(opener->log(), c.expectedLog) << c.name;
        EXPECT_EQ(shortcuts, c.expectedShortcuts) << c.name;
        EXPECT_EQ(frameOf(first), QRectF(10, 40, 300, 200)) << c.name;
        bool placed = false;
        for (const auto& line : actions("frame"))
            placed = placed || line.endsWith("500,40 300x200");
        EXPECT_EQ(placed, c.secondPlaced) << c.name;
        EXPECT_EQ(finishedCount, 1) << c.name;
        TearDown();
    }
}

TEST_F(SpaceRestoreRun, AnApplicationThatHangsOrQuitsCannotHoldTheRestore) {
    // Started, never shows a window: 60 s, then the entry again and its new-window action.
    opener->install({term, true, {}, {}});
    restore(twoScreenSnapshot({saved(term, QRectF(10, 10, 600, 400), 0)}));
    advance(59.5);
    EXPECT_EQ(finishedCount, 0);
    advance(5.1);
    EXPECT_EQ(opener->log(), (QStringList{"launch " + term, "launch " + term, "new-window " + term}));
    EXPECT_EQ(finishedCount, 1);

    // Quits while the attempts wait for it: the chain stops at once, no keystroke follows.
    TearDown();
    SetUp();
    opener->install({term,
                     false,
                     [&](const QStringList&) {
                         const WindowNumber w = openWindowOf(term, termPid, "one");
                         desktop->focus(w);
                     },
                     {}});
    finishedCount = 0;
    restore(twoScreenSnapshot(
        {saved(term, QRectF(10, 40, 300, 200), 0), saved(term, QRectF(500, 40, 300, 200), 0)}));
    advance(0.5); // activating the application, waiting for a new window
    EXPECT_EQ(finishedCount, 0);
    desktop->removeApp(termPid);
    advance(0.2);
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(opener->log(), QStringList{"launch " + term});
    EXPECT_TRUE(actions("new-window-shortcut").isEmpty());
}

TEST_F(SpaceRestoreRun, TheWholeRestoreEndsAtItsTimeLimit) {
    opener->install({term, false, {}, {}});
    QList<WindowSnapshot> windows;
    for (int i = 0; i < 5; ++i)
        windows.append(saved(term, QRectF(10 * i, 10, 600, 400), 0));
    restore(twoScreenSnapshot(windows));
    advance(119.0);
    EXPECT_EQ(finishedCount, 0);
    advance(1.1);
    EXPECT_EQ(finishedCount, 1);
    const int launches = int(opener->log().size());
    advance(10.0);
    EXPECT_EQ(opener->log().size(), launches); // nothing runs after the end
}

TEST_F(SpaceRestoreRun, FileManagerWindowsComeBackThroughTheirFolders) {
    QTemporaryDir folder;
    addApp(termPid, "org.gnome.Nautilus", "Files");
    opener->onShowFolders = [&](const QStringList& folders) {
        addWindow(termPid, QDir(folders.first()).dirName(), QRectF(0, 30, 300, 200));
    };
    restore(twoScreenSnapshot({saved("org.gnome.Nautilus", QRectF(200, 200, 700, 500), 0, std::nullopt,
                                     {folder.path(), folder.filePath("missing")})}));
    advance(0.2);
    EXPECT_EQ(opener->log(), QStringList{"folders " + QDir::cleanPath(folder.path())});
    EXPECT_EQ(finishedCount, 1);
    EXPECT_EQ(actions("frame").size(), 1);
}

TEST_F(SpaceRestoreRun, StoredApplicationIdsThatCannotNameAnEntryAreNeverStarted) {
    for (const QString& id : {QString("../../bin/sh"), QString("a/b"), QString("x;rm -rf ~"),
                              QString("wmclass:XTerm"), QString("..desktop"), QString()}) {
        opener->install({id, true, {}, {}});
        restore(twoScreenSnapshot({saved(id, QRectF(10, 10, 600, 400), 0)}));
        EXPECT_TRUE(opener->log().isEmpty()) << id.toStdString();
        EXPECT_FALSE(AppOpener::isValidAppId(id)) << id.toStdString();
    }
    EXPECT_TRUE(AppOpener::isValidAppId("org.gnome.Nautilus"));
    EXPECT_TRUE(AppOpener::isValidAppId("code-oss_1"));
}

TEST_F(SpaceRestoreRun, WindowsOnOtherDesktopsComeToTheUsersDesktopWhichNeverSwitches) {
    // The editor's windows are all on the user's second desktop, one of them minimized there.
    const WindowNumber open = addWindow(editorPid, "a.txt", QRectF(10, 40, 300, 200));
    const WindowNumber hidden = addWindow(editorPid, "b.txt", QRectF(20, 50, 300, 200), true);
    desktop->find(open)->desktop = 1;
    desktop->find(hidden)->desktop = 1;
    opener->install({editor, true, {}, {}});
    restore(twoScreenSnapshot({saved(editor, QRectF(100, 100, 500, 400), 0, "a.txt"),
                               saved(editor, QRectF(700, 100, 500, 400), 0, "b.txt")}));
    advance(1.0);

    EXPECT_TRUE(opener->log().isEmpty()) << "an application with windows anywhere is running";
    EXPECT_EQ(desktop->currentDesktop(), 0);
    EXPECT_TRUE(actions("switch-desktop").isEmpty()) << desktop->actionLog().join("; ").toStdString();
    EXPECT_EQ(actions("to-current-desktop").size(), 2);
    for (const WindowNumber window : {open, hidden}) {
        const auto info = desktop->window(window);
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->onScreen) << "shown on the user's desktop";
    }
    EXPECT_EQ(frameOf(open), QRectF(100, 100, 500, 400));
    EXPECT_EQ(frameOf(hidden), QRectF(700, 100, 500, 400));
    EXPECT_EQ(finishedCount, 1);
}

// Focus does not run across the placed windows: only the window that was in front when the
// snapshot was taken is activated, once, when the frames have settled.
TEST_F(SpaceRestoreRun, OnlyTheSavedFrontWindowIsActivatedOnceAtTheEnd) {
    const WindowNumber a = addWindow(editorPid, "a", QRectF(10, 40, 300, 200));
    const WindowNumber b = addWindow(editorPid, "b", QRectF(20, 50, 300, 200), true);
    const WindowNumber c = addWindow(editorPid, "c", QRectF(40, 70, 300, 200));
    const WindowNumber kept = addWindow(editorPid, "kept minimized", QRectF(30, 60, 300, 200), true);
    WindowSnapshot stayMinimized = saved(editor, QRectF(300, 300, 300, 200), 0, "kept minimized");
    stayMinimized.isMinimized = true;
    WindowSnapshot front = saved(editor, QRectF(100, 100, 300, 200), 0, "a");
    front.isFront = true;
    const auto activations = [this] {
        return actions("raise") + actions("unminimize") + actions("activate-app") + actions("minimize");
    };
    restore(twoScreenSnapshot({front, saved(editor, QRectF(200, 200, 300, 200), 0, "b"),
                               saved(editor, QRectF(250, 250, 300, 200), 0, "c"), stayMinimized}));
    EXPECT_EQ(activations(), QStringList{QString("unminimize %1").arg(b)}) << "nothing raised while placing";
    advance(1.0);
    EXPECT_EQ(activations(), (QStringList{QString("raise %1").arg(a), QString("unminimize %1").arg(b)}));
    EXPECT_EQ(desktop->activeWindow(), a);
    EXPECT_TRUE(desktop->find(kept)->minimized);
    EXPECT_EQ(frameOf(kept), QRectF(300, 300, 300, 200)) << "placed all the same";
    EXPECT_EQ(frameOf(c), QRectF(250, 250, 300, 200));
}

// A snapshot saved before the front window was kept ends as before: with the last window
// shown in front, activated once.
TEST_F(SpaceRestoreRun, WithoutASavedFrontWindowTheLastShownIsActivatedOnce) {
    addWindow(editorPid, "a", QRectF(10, 40, 300, 200));
    const WindowNumber b = addWindow(editorPid, "b", QRectF(20, 50, 300, 200));
    restore(twoScreenSnapshot({saved(editor, QRectF(100, 100, 300, 200), 0, "a"),
                               saved(editor, QRectF(200, 200, 300, 200), 0, "b")}));
    advance(1.0);
    EXPECT_EQ(actions("raise"), QStringList{QString("raise %1").arg(b)});
}

namespace {

// What happens to the desktop between a capture and its restore. Four editor windows: two on
// the left screen (0 and 1), two on the right (2 and 3), opened in `opened` order; the last one
// opened is in front.
struct BetweenCaptureAndRestore {
    const char* name;
    std::function<void(sim::SimDesktop&, const std::vector<WindowNumber>&)> change;
    std::vector<size_t> opened = {0, 1, 2, 3};
};

// The right screen is unplugged; as the window manager does, its windows are pushed until a
// tenth of them shows at the left screen's right edge.
void unplugRightScreen(sim::SimDesktop& d, const std::vector<WindowNumber>& w) {
    d.removeScreen(1);
    for (const size_t i : {2, 3}) {
        QRectF& frame = d.find(w[i])->frame;
        frame.moveLeft(1440 - frame.width() / 10);
    }
}

const BetweenCaptureAndRestore betweenCases[] = {
    {"RaisedInAnotherOrder",
     [](sim::SimDesktop& d, const std::vector<WindowNumber>& w) {
         for (const size_t i : {1, 0, 3, 2})
             d.focus(w[i]);
     }},
    {"RaisedAndEveryWindowMoved",
     [](sim::SimDesktop& d, const std::vector<WindowNumber>& w) {
         for (const size_t i : {2, 0, 3, 1}) {
             d.focus(w[i]);
             d.moveByUser(w[i], d.find(w[i])->frame.translated(37, 41));
         }
     }},
    {"RightScreenRemoved", [](sim::SimDesktop& d, const std::vector<WindowNumber>&) { d.removeScreen(1); }},
    {"RightScreenRemovedALeftWindowRaisedAndMoved",
     [](sim::SimDesktop& d, const std::vector<WindowNumber>& w) {
         d.removeScreen(1);
         d.focus(w[0]);
         d.moveByUser(w[0], QRectF(700, 400, 500, 300));
     }},
    // Opened now on one screen, now on the other; the left ones moved, then the right screen
    // unplugged: the right windows are their own records', never given a left window's place.
    {"OpenedAcrossScreensLeftOnesMovedRightScreenUnplugged",
     [](sim::SimDesktop& d, const std::vector<WindowNumber>& w) {
         d.moveByUser(w[0], QRectF(300, 500, 500, 300));
         d.moveByUser(w[1], QRectF(900, 100, 500, 300));
         unplugRightScreen(d, w);
     },
     {0, 3, 1, 2}},
    // Two windows moved exactly into each other's saved frames, first shown order unchanged.
    {"TwoMovedIntoEachOthersPlaces",
     [](sim::SimDesktop& d, const std::vector<WindowNumber>& w) {
         const QRectF first = d.find(w[0])->frame;
         d.moveByUser(w[0], d.find(w[1])->frame);
         d.moveByUser(w[1], first);
     }},
};

void PrintTo(const BetweenCaptureAndRestore& between, std::ostream* out) {
    *out << between.name;
}

class SameApplicationWindows : public SpaceRestoreRun,
                               public ::testing::WithParamInterface<BetweenCaptureAndRestore> {};

} // namespace

// Each saved window claims the live window it was saved from, so an unchanged set of windows
// comes back each to its own place, and a window a restore leaves alone is never covered
// exactly by one it moved.
TEST_P(SameApplicationWindows, EachComesBackToItsOwnPlace) {
    const QRectF frames[] = {QRectF(100, 120, 500, 300), QRectF(640, 480, 500, 300),
                             QRectF(1500, 300, 500, 300), QRectF(2300, 700, 500, 300)};
    std::vector<WindowNumber> windows(4);
    for (const size_t i : GetParam().opened)
        windows[i] = addWindow(editorPid, "", frames[i]);
    std::vector<QRectF> captured;
    for (const WindowNumber w : windows)
        captured.push_back(frameOf(w));
    SpaceTable space = captureLayout(LiveDesktop::read(*desktop), desktop->screens(), {0, 0},
                                     SpaceScreen::all, "Work", SpaceFocusMode::keep, 0);
    ASSERT_EQ(space.windows.size(), 4);

    GetParam().change(*desktop, windows);
    std::vector<QRectF> expected;
    for (size_t i = 0; i < windows.size(); ++i) {
        const bool screenKept = i < 2 || desktop->screens().size() == 2;
        expected.push_back(screenKept ? captured[i] : frameOf(windows[i]));
    }
    restore(space);
    advance(WindowPlacement::readBackDelay);
    EXPECT_EQ(finishedCount, 1);
    for (size_t i = 0; i < windows.size(); ++i)
        EXPECT_EQ(frameOf(windows[i]), expected[i]) << "window " << i;
}

INSTANTIATE_TEST_SUITE_P(Space, SameApplicationWindows, ::testing::ValuesIn(betweenCases),
                         [](const auto& test) { return std::string(test.param.name); });
