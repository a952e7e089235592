// The snapshot engine around a restore: one at a time, legacy and damaged snapshots,
// the loader, captures and duplicates placed after the last snapshot.
#include "SpaceTestSupport.h"

#include "Space/SpaceManager.h"

using namespace vl;
using namespace vl::test;

namespace {

// Runs a SpaceManager against the simulated desktop, a store backed by the list in stored, and a
// presenter that writes a word to events for each call, so tests can compare exactly what the user
// is shown and in which order. A restore passes through a start delay, launches and waits, and a
// read-back of frames; tests move it along by advancing the clock and draining the event loop. The
// manager's callbacks refer to the fixture, so TearDown destroys it before the desktop is taken
// down.
class SpaceManagerTest : public SpaceDesktopTest {
protected:
    void SetUp() override {
        SpaceDesktopTest::SetUp();
        // The presenter is filled by position: show, hide, legacy, damaged, waiting, busy,
        // skipped, newer. A callback added or moved in Presenter must be moved here too. The store
        // works on the fixture's list, so tests may assign stored after the manager exists.
        manager = std::make_unique<SpaceManager>(
            memoryStore(stored),
            SpaceManager::Presenter{[this] { events << "show"; }, [this] { events << "hide"; },
                                    [this](const SpaceTable& s, std::function<void()> del) {
                                        events << "legacy " + s.name;
                                        // Calling del stands for the user agreeing to the
                                        // deletion. Otherwise the offer counts as declined and the
                                        // snapshot has to stay in stored.
                                        if (agreeToDelete) del();
                                    },
                                    [this](const SpaceTable& s, std::function<void()> del) {
                                        events << "damaged " + s.name;
                                        if (agreeToDelete) del();
                                    },
                                    [this](const QString& app) { events << "waiting " + app; },
                                    [this] { events << "busy"; },
                                    [this](const QList<ScreenInfo>& screens) {
                                        QStringList indexes;
                                        for (const ScreenInfo& s : screens)
                                            indexes << QString::number(s.screenIndex);
                                        events << "skipped " + indexes.join(',');
                                    },
                                    [this](const SpaceTable& s) { events << "newer " + s.name; }});
    }
    void TearDown() override {
        manager.reset();
        SpaceDesktopTest::TearDown();
    }

    // Gives a current, restorable snapshot without windows. Tests then spoil a single property,
    // such as the version or the damaged flag, to see how that one is handled.
    SpaceTable snapshot(qint64 id, const QString& name, qint64 order) {
        SpaceTable space = twoScreenSnapshot({});
        space.id = id;
        space.name = name;
        space.orderIndex = order;
        return space;
    }

    QList<SpaceTable> stored;
    QStringList events;
    bool agreeToDelete = false;
    std::unique_ptr<SpaceManager> manager;
};

} // namespace

TEST_F(SpaceManagerTest, OneRestoreRunsAtATimeAndItsEndHidesTheLoaderOnce) {
    opener->install({"org.example.Slow", false, {}, {}});
    const SpaceTable slow = twoScreenSnapshot({saved("org.example.Slow", QRectF(0, 30, 300, 200), 0)});
    EXPECT_EQ(manager->restoreSpace(slow), SpaceManager::RestoreStart::started);
    // The second request is turned down, not queued: it adds "busy" but no second "show", and the
    // first restore goes on.
    EXPECT_EQ(manager->restoreSpace(twoScreenSnapshot({})), SpaceManager::RestoreStart::busy);
    EXPECT_EQ(events, (QStringList{"show", "busy"})) << "a second request says so";
    EXPECT_TRUE(opener->log().isEmpty()); // nothing moves before the start delay
    // 0.4 seconds is past the start delay, so the application has been launched and the loader
    // names it.
    advance(0.4);
    EXPECT_EQ(opener->log().size(), 1);
    EXPECT_EQ(events.last(), "waiting Slow") << "the loader names what it waits for";
    // The wait has ended by now. The name is cleared first, which is the "waiting " with nothing
    // after it, and the loader is hidden once.
    advance(70.0);
    EXPECT_EQ(events, (QStringList{"show", "busy", "waiting Slow", "waiting ", "hide"}));
    EXPECT_FALSE(manager->isRestoring());
    events.clear();
    // With no windows to place there is nothing to launch or wait for, so show is followed
    // directly by hide. It also shows that the finished run no longer blocks a new one.
    EXPECT_EQ(manager->restoreSpace(twoScreenSnapshot({})), SpaceManager::RestoreStart::started);
    advance(0.4);
    EXPECT_EQ(events, (QStringList{"show", "hide"}));
}

TEST_F(SpaceManagerTest, SnapshotsThatCannotBeRestoredOfferDeletionInsteadOfMovingWindows) {
    SpaceTable legacy = snapshot(1, "old", 0);
    legacy.version = 1;
    SpaceTable damaged = snapshot(2, "broken", 1);
    // This snapshot carries the flag that marks it as damaged, while the next one has an unusable
    // value and no flag.
    damaged.damaged = true;
    SpaceTable absurd = snapshot(3, "absurd", 2);
    absurd.windows = {
        saved("org.example.Editor", QRectF(0, 0, std::numeric_limits<double>::quiet_NaN(), 10), 0)};
    // The deletion works on this list, while restoreSpace gets its own copy of the snapshot, so
    // the outcome has to be read from stored.
    stored = {legacy, damaged, absurd};

    EXPECT_EQ(manager->restoreSpace(legacy), SpaceManager::RestoreStart::legacy);
    drain();
    EXPECT_EQ(manager->restoreSpace(damaged), SpaceManager::RestoreStart::damaged);
    drain();
    EXPECT_EQ(events, (QStringList{"legacy old", "damaged broken"}));
    EXPECT_EQ(stored.size(), 3); // declined

    agreeToDelete = true;
    // Nothing marks this snapshot as damaged, so the NaN width alone must lead to the offer. With
    // both offers accepted, the one snapshot left is "broken", which was declined earlier.
    manager->restoreSpace(absurd);
    manager->restoreSpace(legacy);
    drain();
    EXPECT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, "broken");
    EXPECT_TRUE(desktop->actionLog().isEmpty());
}

// A snapshot of a newer version is said to be one and left alone: no offer to delete it, and
// the log says why it was not restored.
TEST_F(SpaceManagerTest, ASnapshotOfANewerVersionIsNamedSoAndKept) {
    SpaceTable newer = snapshot(4, "future", 0);
    // One above the current version is the smallest number that counts as newer. The damaged flag
    // is set as well, so the version has to be looked at before the flag.
    newer.version = kCurrentSpaceVersion + 1;
    newer.damaged = true; // as the store lists it
    stored = {newer};
    // Agreeing in advance makes a wrong offer visible twice: as an event and as a snapshot missing
    // from stored.
    agreeToDelete = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(manager->restoreSpace(newer), SpaceManager::RestoreStart::newer);
    drain();
    // Taken after the drain, so that output written by queued work is included.
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(events, (QStringList{"newer future"}));
    EXPECT_EQ(stored.size(), 1);
    EXPECT_TRUE(desktop->actionLog().isEmpty());
    EXPECT_NE(log.find("Snapshot 4 not restored: saved by a newer version"), std::string::npos) << log;
}

TEST_F(SpaceManagerTest, CapturesAndDuplicatesGoAfterTheLastSnapshot) {
    addApp(editorPid, "org.example.Editor", "Editor");
    addWindow(editorPid, "a", QRectF(10, 40, 300, 200));
    // The damaged snapshot holds the largest order index, 12. It still counts, so the next index
    // is 13 and not 4, which the readable ones alone would give.
    SpaceTable broken = snapshot(6, "broken", 12);
    broken.damaged = true;
    stored = {snapshot(5, "first", 0), broken, snapshot(7, "third", 3)};

    const SpaceTable captured = manager->captureSpace("new", SpaceScreen::all, SpaceFocusMode::keep);
    EXPECT_EQ(captured.orderIndex, 13);
    EXPECT_EQ(captured.windows.size(), 1);

    // The copy gets 13 as well, because the capture above was returned without being added to
    // stored and 12 is still the largest index there.
    manager->duplicateSpace(7, "copy");
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(stored.last().name, "copy");
    EXPECT_EQ(stored.last().orderIndex, 13);
    EXPECT_NE(stored.last().id, 7);
    // A damaged source and an unknown id add nothing, so the list stays at four.
    manager->duplicateSpace(6, "copy of damage");
    manager->duplicateSpace(99, "nothing");
    EXPECT_EQ(stored.size(), 4);
    // The list menus show is by order index.
    QStringList names;
    // By index the order is 0, 3, 12, 13, whereas stored holds "broken" before "third". The
    // damaged snapshot is listed too.
    for (const auto& s : manager->availableSpaces())
        names << s.name;
    EXPECT_EQ(names, (QStringList{"first", "third", "broken", "copy"}));
}

TEST_F(SpaceManagerTest, TheUserCancelsARestoreBeforeOrWhileItWaitsAndNothingMoreHappens) {
    opener->install({"org.example.Slow", false, {}, {}});
    // Two windows are saved for the same application, so work would remain after the first launch
    // and a cancel that failed to stop it would show.
    const SpaceTable slow = twoScreenSnapshot({saved("org.example.Slow", QRectF(0, 30, 300, 200), 0),
                                               saved("org.example.Slow", QRectF(0, 30, 300, 200), 0)});
    // In the start delay: nothing has been asked of any application.
    manager->restoreSpace(slow);
    // Cancelled before the clock has moved. The following second goes well past the start delay,
    // so a start still pending would show up in the log.
    manager->cancelRestore();
    advance(1.0);
    EXPECT_EQ(events, (QStringList{"show", "hide"}));
    EXPECT_FALSE(manager->isRestoring());
    EXPECT_TRUE(opener->log().isEmpty());

    // While it waits for a started application: no further launch, no strategy, the loader goes.
    events.clear();
    manager->restoreSpace(slow);
    // Half a second is enough for the launch, so this cancel falls into the wait and not into the
    // start delay.
    advance(0.5);
    ASSERT_EQ(opener->log().size(), 1);
    manager->cancelRestore();
    advance(0.2);
    EXPECT_EQ(events, (QStringList{"show", "waiting Slow", "waiting ", "hide"}));
    // Runs on far longer than the 70 seconds after which the wait for this application was over in
    // the first test, so a timer left behind by the cancelled run would have fired.
    advance(130.0);
    EXPECT_EQ(opener->log().size(), 1);
    EXPECT_TRUE(desktop->actionLog().isEmpty());
    EXPECT_FALSE(manager->isRestoring());
}

TEST_F(SpaceManagerTest, SavedScreensWithoutACurrentScreenAreNamedAfterTheRestore) {
    SpaceTable space = twoScreenSnapshot({});
    // The first two saved screens match the simulated ones; this third one, of 2560 by 1440, does
    // not. It is reported by its saved index, and after the loader is hidden.
    space.screens.append({2, QRectF(3360, 0, 2560, 1440), false});
    manager->restoreSpace(space);
    advance(0.5);
    EXPECT_EQ(events, (QStringList{"show", "hide", "skipped 2"}));
    events.clear();
    manager->restoreSpace(twoScreenSnapshot({}));
    advance(0.5);
    EXPECT_EQ(events, (QStringList{"show", "hide"})) << "nothing to say when every screen matched";
}

TEST_F(SpaceManagerTest, FramesAreReadBackAndSetAgainAlsoWhenTheRestoreEndsAtOnce) {
    addApp(editorPid, "org.example.Editor", "Editor");
    const WindowNumber window = addWindow(editorPid, "a", QRectF(10, 40, 300, 200));
    // The window manager keeps windows inside the visible frame: a frame sent above it is
    // clamped, and set once more after the read-back.
    desktop->clampMovesToScreen = true;
    manager->restoreSpace(twoScreenSnapshot({saved("org.example.Editor", QRectF(100, 5, 500, 400), 0)}));
    // The clock is stepped to a point between the first setting of the frame and its read-back.
    // The run has to stay open there, although no application is left to wait for.
    clock->advance(0.3);
    drain();
    EXPECT_EQ(actions("frame").size(), 1);
    EXPECT_TRUE(manager->isRestoring()) << "the run ends after its read-back";
    // The read-back falls within these 0.2 seconds. It finds the clamped frame instead of the
    // saved one with y 5, sets it a second time and ends the run, even though the window still
    // cannot go there.
    advance(0.2);
    EXPECT_EQ(actions("frame").size(), 2) << "read back and set once more";
    EXPECT_FALSE(manager->isRestoring());
    EXPECT_EQ(events, (QStringList{"show", "hide"}));
    Q_UNUSED(window);
}
