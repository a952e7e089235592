#include "Base/Localization.h"
#include "Slide/SlideRecordFile.h"
#include "SlideFixture.h"

#include "Slide/SlideRecordWriter.h"

#include <QFile>
#include <QTemporaryDir>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vl;

namespace {

// A left-edge window 10 points from the edge and its frame at the edge with the default margin.
const QRectF leftShown(10, 200, 600, 400);
const QRectF leftHidden(-590, 200, 600, 400);
const QPointF away(1000, 700);

class SlideMonitorTest : public SlideFixture {
protected:
    // Slides the window with the shortcut and lets the first move outside hide it.
    WindowNumber slideAndHide(const QRectF& frame, const QPointF& outside = away) {
        const auto id = addWindow(frame);
        EXPECT_TRUE(pressShortcut(frame.center()));
        movePointer(outside);
        pass(1.0);
        return id;
    }
};

} // namespace

TEST_F(SlideMonitorTest, ShortcutRecordsTheWindowWhichSlidesAwayOnceThePointerLeavesIt) {
    const auto id = addWindow(leftShown);
    EXPECT_TRUE(pressShortcut({300, 400}));
    ASSERT_EQ(monitor->hiddenWindows().size(), 1u);
    const auto& record = *monitor->hiddenWindows()[0];
    EXPECT_EQ(record.dockInfo.mainDockArea, DockAreaType::left);
    EXPECT_EQ(record.hideBounds, leftHidden);
    EXPECT_TRUE(monitor->hasMouseListener());
    EXPECT_EQ(toasts, QStringList{localized("vantaloop.struct.feature.slide.title") + " Editor"});
    EXPECT_EQ(frameOf(id), leftShown) << "not moved while the pointer is over it";

    movePointer({300, 410});
    EXPECT_EQ(frameOf(id), leftShown);
    movePointer(away);
    EXPECT_EQ(frameOf(id), leftHidden);
    pass(0.2);
    EXPECT_EQ(record.currentBounds, leftHidden);
}

// At an edge another screen touches, the refusal says so (slid there, the window would show on
// that screen): side by side, of unequal heights and one above the other.
TEST_F(SlideMonitorTest, AnEdgeSharedWithAnotherScreenIsRefusedWithItsOwnMessage) {
    const QRectF beside(1920, 0, 1920, 1080), lowerBeside(1920, 0, 1280, 720), below(0, 1080, 1920, 1080);
    const struct {
        const char* what;
        QRectF second;
        QRectF window;
        const char* message; // nothing: slid
    } cases[] = {
        {"side by side, at the first screen's right edge",
         beside,
         {1310, 300, 600, 400},
         "slide.message.shared_edge"},
        {"side by side, at the second screen's left edge",
         beside,
         {1930, 300, 600, 400},
         "slide.message.shared_edge"},
        {"side by side, at the second screen's outer right edge", beside, {3230, 300, 600, 400}, nullptr},
        {"unequal heights, at the taller screen's right edge below the other's bottom",
         lowerBeside,
         {1310, 750, 600, 200},
         "slide.message.shared_edge"},
        {"one above the other, at the upper screen's bottom edge",
         below,
         {600, 670, 600, 400},
         "slide.message.shared_edge"},
        {"one above the other, far from every edge", below, {600, 300, 600, 400}, "slide.message.feasible"},
    };
    monitor->start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop->addScreen(c.second, c.second);
        monitor->handleScreenChange();
        const auto id = addWindow(c.window);
        toasts.clear();
        EXPECT_EQ(pressShortcut(c.window.center()), c.message == nullptr);
        if (c.message)
            EXPECT_EQ(toasts, QStringList{localized(c.message)});
        else
            EXPECT_EQ(monitor->hiddenWindows().size(), 1u);
        monitor->stop(); // puts a slid window back
        monitor->start();
        desktop->removeWindow(id);
        desktop->removeScreen(1);
        monitor->handleScreenChange();
    }
}

TEST_F(SlideMonitorTest, ShortcutAgainOverTheWindowPutsItBack) {
    const auto id = addWindow(leftShown);
    pressShortcut({300, 400});
    movePointer({301, 400});
    EXPECT_TRUE(pressShortcut({300, 400}, EventFlags::Shift | EventFlags::Control)); // extra modifiers match
    EXPECT_TRUE(monitor->hiddenWindows().empty());
    EXPECT_FALSE(monitor->hasMouseListener());
    EXPECT_EQ(frameOf(id), leftShown);
}

TEST_F(SlideMonitorTest, RefusedShortcuts) {
    addWindow({100, 100, 600, 400});  // far from every edge
    addWindow({1200, 100, 600, 400}); // far too
    const auto wide = addWindow({5, 500, 1910, 300});
    // Nothing slides: the toast says why and the key goes on to the application (typing
    // Shift+Space there gives a space).
    EXPECT_FALSE(pressShortcut({300, 300}));
    EXPECT_FALSE(pressShortcut({500, 600}));
    EXPECT_EQ(toasts,
              (QStringList{localized("slide.message.feasible"), localized("slide.message.fullscreen")}));
    EXPECT_TRUE(monitor->hiddenWindows().empty());
    EXPECT_EQ(frameOf(wide), QRectF(5, 500, 1910, 300));

    // Without a window under the pointer, with other keys, or a shortcut stored without any
    // modifier, the key goes on to the application.
    EXPECT_FALSE(pressShortcut({1900, 50}));
    EXPECT_FALSE(pressShortcut({300, 300}, EventFlags::Control));
    SettingsStore::shared().setValue("slideShortcutFlags", 0u);
    EXPECT_FALSE(pressShortcut({300, 300}, 0));
}

TEST_F(SlideMonitorTest, RevealAtTheEdgeAlongTheWindowAndHideWhenThePointerLeaves) {
    const QRectF shown(1310, 300, 600, 400);
    const QRectF hidden(1910, 300, 600, 400);
    const auto id = slideAndHide(shown);
    ASSERT_EQ(frameOf(id), hidden);

    movePointer({1919, 250}); // above the window's height
    pass(0.2);
    EXPECT_EQ(frameOf(id), hidden);
    movePointer({1904, 500}); // one point short of the tolerance
    pass(0.2);
    EXPECT_EQ(frameOf(id), hidden);

    movePointer({1905, 500});
    pass(0.3);
    EXPECT_EQ(frameOf(id), shown);
    EXPECT_EQ(desktop->activeWindow(), id);

    movePointer({1500, 500}); // over the revealed window
    pass(0.3);
    EXPECT_EQ(frameOf(id), shown);
    movePointer({1000, 500});
    EXPECT_EQ(frameOf(id), hidden);
}

TEST_F(SlideMonitorTest, BottomEdgeTakesTheFrameTheDesktopGave) {
    const QRectF shown(500, 670, 800, 400);
    const auto id = slideAndHide(shown, {200, 300});
    ASSERT_EQ(monitor->hiddenWindows().size(), 1u);
    EXPECT_EQ(frameOf(id), QRectF(500, 1052, 800, 400));
    EXPECT_EQ(monitor->hiddenWindows()[0]->hideBounds, QRectF(500, 1052, 800, 400));
}

TEST_F(SlideMonitorTest, AutoUndockWhenTheRevealedWindowWasMovedAwayFromItsEdge) {
    for (const bool autoUndock : {true, false}) {
        SCOPED_TRACE(autoUndock);
        SettingsStore::shared().setValue("slideAutoUndock", autoUndock);
        const auto id = slideAndHide(leftShown);
        movePointer({3, 400});
        pass(0.3);
        ASSERT_EQ(frameOf(id), leftShown);
        desktop->moveByUser(id, {700, 300, 600, 400}); // dragged to the middle
        movePointer({1000, 310});
        movePointer({200, 900});
        pass(1.0);
        if (autoUndock) {
            EXPECT_TRUE(monitor->hiddenWindows().empty());
            EXPECT_EQ(frameOf(id), QRectF(700, 300, 600, 400));
        } else {
            EXPECT_EQ(monitor->hiddenWindows().size(), 1u);
            EXPECT_EQ(frameOf(id), leftHidden);
        }
        monitor->stop();
        desktop->removeWindow(id);
        drain();
    }
}

TEST_F(SlideMonitorTest, WindowSpanningTheScreenOrMinimizedIsLeftAlone) {
    const auto id = slideAndHide(leftShown);
    desktop->setMinimized(id, true);
    drain();
    movePointer({3, 400});
    pass(0.3);
    EXPECT_TRUE(desktop->find(id)->minimized);
    EXPECT_EQ(frameOf(id), leftHidden);

    desktop->setMinimized(id, false);
    drain();
    movePointer({3, 400});
    pass(0.3);
    ASSERT_EQ(frameOf(id), leftShown);
    desktop->setFrame(id, {0, 0, 1920, 1050}); // maximized by the user
    movePointer({1000, 1070});
    pass(1.0);
    EXPECT_EQ(frameOf(id), QRectF(0, 0, 1920, 1050));
    EXPECT_EQ(monitor->hiddenWindows().size(), 1u);
}

TEST_F(SlideMonitorTest, DesktopThatKeepsWindowsOnScreenRefusesTheSlide) {
    desktop->clampMovesToScreen = true;
    const auto id = addWindow(leftShown);
    pressShortcut({300, 400});
    toasts.clear();
    movePointer(away);
    EXPECT_EQ(frameOf(id), QRectF(0, 200, 600, 400)); // the desktop stopped it at the edge
    pass(1.2);
    EXPECT_EQ(frameOf(id), leftShown);
    EXPECT_TRUE(monitor->hiddenWindows().empty());
    EXPECT_EQ(toasts, QStringList{localized("slide.message.refused")});
    ASSERT_TRUE(monitor->waitForRecord());
    EXPECT_FALSE(QFile::exists(recordPath()));
}

TEST_F(SlideMonitorTest, ClosedWindowsAreDroppedWhenDestroyedButAnUnreadableListKeepsThem) {
    const auto a = slideAndHide(leftShown);
    const auto b = slideAndHide({1310, 300, 600, 400});
    ASSERT_EQ(monitor->hiddenWindows().size(), 2u);

    desktop->failWindowList = true;
    desktop->removeWindow(b);
    drain();
    monitor->pruneClosedWindows();
    EXPECT_EQ(monitor->hiddenWindows().size(), 2u);
    EXPECT_EQ(frameOf(a), leftHidden);

    desktop->failWindowList = false;
    desktop->removeWindow(a);
    drain();
    EXPECT_TRUE(monitor->hiddenWindows().empty());
    EXPECT_FALSE(monitor->hasMouseListener());
}

TEST_F(SlideMonitorTest, StopBringsEveryWindowBack) {
    const QRectF rightShown(1310, 300, 600, 400);
    monitor->start();
    const auto a = slideAndHide(leftShown);
    const auto b = slideAndHide(rightShown);
    ASSERT_EQ(frameOf(b), QRectF(1910, 300, 600, 400));
    EXPECT_TRUE(monitor->hasKeyboardListener());
    monitor->stop();
    EXPECT_EQ(frameOf(a), leftShown);
    EXPECT_EQ(frameOf(b), rightShown);
    EXPECT_TRUE(monitor->hiddenWindows().empty());
    EXPECT_FALSE(QFile::exists(recordPath()));
    EXPECT_FALSE(monitor->hasKeyboardListener());
}

// After any change of the screens every slid window can be reached: slid again at the same
// edge of the screen it now belongs to, or put back inside a screen.
TEST_F(SlideMonitorTest, ScreenChangesLeaveEverySlidWindowWithinReach) {
    const QRectF rightShown(1310, 300, 600, 400);
    const QRectF secondScreen(1920, 0, 1280, 1024);
    const QRectF onSecond(2590, 300, 600, 400); // at the right edge of the second screen
    struct Expect {
        QRectF shown;                        // the frame it is slid from
        std::optional<QRectF> hiddenAfter;   // slid again: hidden here
        std::optional<QRectF> restoredAfter; // else put back here
    };
    struct Case {
        const char* what;
        bool twoScreens;
        std::function<void(sim::SimDesktop&)> change;
        std::vector<Expect> windows;
    };
    const Case cases[] = {
        {"a smaller resolution",
         false,
         [](sim::SimDesktop& d) {
             d.setScreenFrame(0, {0, 0, 1280, 720}, {0, 0, 1280, 690});
         },
         {{leftShown, leftHidden, {}},
          // Moved inside the smaller screen, at its right edge again.
          {rightShown, QRectF(1270, 300, 600, 400), {}}}},
        {"a larger resolution",
         false,
         [](sim::SimDesktop& d) {
             d.setScreenFrame(0, {0, 0, 2560, 1440}, {0, 0, 2560, 1410});
         },
         {{leftShown, leftHidden, {}},
          // The right edge moved away from the window: back where it was shown.
          {rightShown, {}, rightShown}}},
        {"the screen the window was on unplugged",
         true,
         [](sim::SimDesktop& d) { d.removeScreen(1); },
         {{leftShown, leftHidden, {}}, {onSecond, QRectF(1910, 300, 600, 400), {}}}},
        {"a screen plugged in beside the window's edge",
         false,
         [&](sim::SimDesktop& d) { d.addScreen(secondScreen, secondScreen); },
         // The right edge now leads onto the new screen: slid there, the window would show on it.
         {{leftShown, leftHidden, {}}, {rightShown, {}, rightShown}}},
        {"the second screen moved to the left of the first",
         true,
         [](sim::SimDesktop& d) {
             d.setScreenFrame(1, {-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1024});
         },
         {// The first screen's left edge leads onto the moved one now.
          {leftShown, {}, leftShown},
          // Its screen left from under it: taken in by the main screen, at the right edge.
          {onSecond, QRectF(1910, 300, 600, 400), {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.twoScreens) desktop->addScreen(secondScreen, secondScreen);
        monitor->handleScreenChange(); // nothing slid yet: only noted
        std::vector<WindowNumber> ids;
        for (const Expect& e : c.windows) {
            ids.push_back(
                slideAndHide(e.shown, e.shown.center().x() < 1920 ? QPointF(1000, 900) : QPointF(2400, 900)));
            ASSERT_FALSE(nearRect(frameOf(ids.back()), e.shown, 1)) << "not hidden to begin with";
        }
        c.change(*desktop);
        monitor->handleScreenChange();
        pass(1.0);
        std::size_t slid = 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Expect& e = c.windows[i];
            if (e.hiddenAfter) {
                ++slid;
                EXPECT_EQ(frameOf(ids[i]), *e.hiddenAfter) << "window " << i;
            } else {
                EXPECT_EQ(frameOf(ids[i]), *e.restoredAfter) << "window " << i;
            }
        }
        EXPECT_EQ(monitor->hiddenWindows().size(), slid);
        monitor->stop();
        for (const auto id : ids)
            desktop->removeWindow(id);
        while (desktop->screens().size() > 0)
            desktop->removeScreen(0);
        desktop->addScreen({0, 0, 1920, 1080}, {0, 0, 1920, 1050});
        monitor->handleScreenChange();
        drain();
    }
}

// A window parked on a screen that is unplugged stays parked on the one left; when its screen
// comes back it goes back there, parked at its own edge, whatever changed meanwhile. A screen
// plugged in elsewhere is not its own: it stays where it is.
TEST_F(SlideMonitorTest, AWindowTakenOffItsScreenGoesBackToItsEdgeWhenTheScreenReturns) {
    const QRectF second(1920, 0, 1280, 1024);
    const QRectF onSecond(2590, 300, 600, 400); // at the second screen's right edge
    const QRectF parkedOnSecond(3190, 300, 600, 400);
    const QRectF parkedOnFirst(1910, 300, 600, 400); // taken in at the first screen's right edge
    const struct {
        const char* what;
        std::function<void(sim::SimDesktop&)> meanwhile;
        QRectF plugged;
        QRectF parkedAfter;
        QRectF shownAfter; // where it is put back when the slide ends
    } cases[] = {
        {"the same screen plugged in again", [](sim::SimDesktop&) {}, second, parkedOnSecond, onSecond},
        {"the first screen made smaller meanwhile",
         [](sim::SimDesktop& d) {
             d.setScreenFrame(0, {0, 0, 1600, 900}, {0, 0, 1600, 870});
         },
         second, parkedOnSecond, onSecond},
        {"another screen plugged in below the first", [](sim::SimDesktop&) {}, QRectF(0, 1080, 1920, 1080),
         parkedOnFirst, QRectF(1320, 300, 600, 400)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        desktop->addScreen(second, second);
        monitor->start();
        const auto id = slideAndHide(onSecond, QPointF(2400, 900));
        ASSERT_EQ(frameOf(id), parkedOnSecond);

        desktop->removeScreen(1);
        monitor->handleScreenChange();
        pass(1.0);
        EXPECT_EQ(frameOf(id), parkedOnFirst) << "kept on the screen left";
        c.meanwhile(*desktop);
        monitor->handleScreenChange();
        pass(1.0);
        desktop->addScreen(c.plugged, c.plugged);
        monitor->handleScreenChange();
        pass(1.0);
        EXPECT_EQ(frameOf(id), c.parkedAfter);
        ASSERT_EQ(monitor->hiddenWindows().size(), 1u);
        EXPECT_EQ(monitor->hiddenWindows()[0]->dockInfo.mainDockArea, DockAreaType::right);

        monitor->stop(); // the slide ends: put back where it shows from that edge
        EXPECT_EQ(frameOf(id), c.shownAfter);
        desktop->removeWindow(id);
        desktop->removeScreen(1);
        desktop->setScreenFrame(0, {0, 0, 1920, 1080}, {0, 0, 1920, 1050});
        monitor->handleScreenChange();
        drain();
    }
}

TEST_F(SlideMonitorTest, AScreenChangeThatMovesNothingKeepsTheSlides) {
    monitor->start();
    const auto id = slideAndHide(leftShown);
    monitor->handleScreenChange();
    EXPECT_EQ(monitor->hiddenWindows().size(), 1u);
    EXPECT_EQ(frameOf(id), leftHidden);
}

TEST_F(SlideMonitorTest, WindowsLeftAtTheirEdgesByACrashAreRestoredAtTheNextStart) {
    const auto id = slideAndHide(leftShown);
    ASSERT_TRUE(monitor->waitForRecord());
    ASSERT_TRUE(QFile::exists(recordPath()));
    // The app dies: its monitor is gone without stopping.
    auto crashed = std::move(monitor);
    crashed->setRecordPath({});
    crashed.reset();
    ASSERT_EQ(frameOf(id), leftHidden);

    monitor = std::make_unique<SlideMonitor>();
    monitor->setRecordPath(recordPath());
    monitor->start();
    EXPECT_EQ(frameOf(id), leftShown);
    EXPECT_FALSE(QFile::exists(recordPath()));
}

TEST(SlideRecordFile, MalformedEntriesAreSkipped) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"([{"pid":5,"wid":9,"x":1,"y":2,"width":30,"height":40},{"pid":-1,"wid":9},"x",)"
               R"({"pid":5,"wid":10,"x":1,"y":2,"width":0,"height":40}])");
    file.close();
    const auto entries = SlideRecordFile::read(path);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].wid, 9u);
    EXPECT_EQ(entries[0].showBounds, QRectF(1, 2, 30, 40));
    EXPECT_TRUE(SlideRecordFile::read(dir.filePath("missing.json")).empty());
}

TEST_F(SlideMonitorTest, BottomEdgeMeasurementEndsWhenTheWindowClosesOrNeverMoves) {
    const QRectF shown(500, 670, 800, 400);
    // Closed while measured: dropped, nothing restored.
    auto id = addWindow(shown);
    pressShortcut(shown.center());
    desktop->clampMovesToScreen = true; // the first move lands on screen: no change to see yet
    movePointer({200, 300});
    desktop->removeWindow(id);
    pass(0.1);
    EXPECT_TRUE(monitor->hiddenWindows().empty());

    // Kept wholly on screen by the desktop: put back and told at once.
    id = addWindow(shown);
    pressShortcut(shown.center());
    toasts.clear();
    movePointer({200, 300});
    pass(0.1);
    EXPECT_TRUE(monitor->hiddenWindows().empty());
    EXPECT_EQ(toasts, QStringList{localized("slide.message.refused")});
    desktop->removeWindow(id);

    // Never seen to move (here: on another desktop): given up after a second, put back, told.
    desktop->clampMovesToScreen = false;
    id = addWindow(shown);
    pressShortcut(shown.center());
    desktop->find(id)->desktop = 1;
    toasts.clear();
    movePointer({200, 300});
    pass(0.9);
    EXPECT_EQ(monitor->hiddenWindows().size(), 1u);
    pass(0.2);
    EXPECT_TRUE(monitor->hiddenWindows().empty());
    EXPECT_EQ(toasts, QStringList{localized("slide.message.refused")});
    EXPECT_EQ(frameOf(id), shown);
}

TEST_F(SlideMonitorTest, AWindowManagerThatKeepsAStripOnScreenSlidesToWhereItAllows) {
    desktop->keepOnScreen = 36; // wider than the default margin of 10
    const QRectF rightShown(1310, 300, 600, 400);
    for (const QRectF& shown : {leftShown, rightShown}) {
        const bool left = shown == leftShown;
        SCOPED_TRACE(left ? "left" : "right");
        toasts.clear();
        const auto id = slideAndHide(shown);
        const QRectF allowed(left ? 36 - 600 : 1920 - 36, shown.y(), 600, 400);
        EXPECT_EQ(frameOf(id), allowed);
        ASSERT_EQ(monitor->hiddenWindows().size(), 1u) << "refused";
        EXPECT_EQ(monitor->hiddenWindows()[0]->hideBounds, allowed);
        EXPECT_FALSE(toasts.contains(localized("slide.message.refused")));
        // Revealed at the edge and hidden again, to the same place.
        movePointer({left ? 2.0 : 1918.0, 400});
        pass(0.3);
        EXPECT_EQ(frameOf(id), shown);
        movePointer(away);
        pass(0.3);
        EXPECT_EQ(frameOf(id), allowed);
        monitor->stop();
        desktop->removeWindow(id);
        drain();
    }
}

TEST_F(SlideMonitorTest, AHiddenWindowDraggedOutByItsStripIsNoticedAtOnce) {
    for (const bool autoUndock : {true, false}) {
        SCOPED_TRACE(autoUndock);
        SettingsStore::shared().setValue("slideAutoUndock", autoUndock);
        const auto id = slideAndHide(leftShown);
        ASSERT_EQ(frameOf(id), leftHidden);
        // The user takes the strip and drags the window to the middle; the pointer drags along.
        movePointer({5, 400});
        desktop->moveByUser(id, {700, 250, 600, 400});
        movePointer({710, 260});
        pass(0.3);
        EXPECT_EQ(frameOf(id), QRectF(700, 250, 600, 400)) << "moved while the pointer is on it";
        // The pointer leaves it towards the old strip.
        movePointer({3, 400});
        pass(1.0);
        if (autoUndock) {
            EXPECT_TRUE(monitor->hiddenWindows().empty());
            EXPECT_EQ(frameOf(id), QRectF(700, 250, 600, 400)) << "it stays where it was put";
        } else {
            ASSERT_EQ(monitor->hiddenWindows().size(), 1u);
            EXPECT_EQ(frameOf(id), leftHidden) << "slid away, not revealed at the old edge";
        }
        monitor->stop();
        desktop->removeWindow(id);
        drain();
    }
}

TEST_F(SlideMonitorTest, MoveHoldsEndAndAreForgotten) {
    const auto id = slideAndHide(leftShown);
    for (int i = 0; i < 5; ++i) {
        movePointer({3, 400});
        pass(0.3);
        movePointer(away);
        pass(0.3);
    }
    EXPECT_EQ(frameOf(id), leftHidden);
    pass(0.2);
    EXPECT_EQ(monitor->holdsUnderWay(), 0u);
    EXPECT_TRUE(monitor->hiddenWindows()[0]->lock.try_acquire()) << "the last hold let go of the lock";
    monitor->hiddenWindows()[0]->lock.release();
}

TEST_F(SlideMonitorTest, BusyWindowIsNotMovedAgainUntilItsHoldEnds) {
    const QRectF shown(1310, 300, 600, 400);
    const auto id = slideAndHide(shown);
    auto& record = *monitor->hiddenWindows()[0];
    record.isOperating = true; // maximizing holds it
    movePointer({1915, 500});
    pass(0.3);
    EXPECT_EQ(frameOf(id), QRectF(1910, 300, 600, 400));
    record.isOperating = false;
    movePointer({1915, 501});
    pass(0.3);
    EXPECT_EQ(frameOf(id), shown);
}

// The record is written on a thread of its own: a save returns while a write hangs on a slow
// disk, the saves made meanwhile come down to the newest, and a flush waits for it.
TEST(SlideRecordWriter, SavesNeverWaitForTheDiskAndOnlyTheNewestWaitingIsWritten) {
    std::mutex mutex;
    std::condition_variable changed;
    bool diskFree = false;
    std::vector<std::size_t> written; // entry counts, in the order written
    std::thread::id writer;
    SlideRecordWriter records([&](const QString&, const std::vector<SlideRecordFile::Entry>& entries) {
        std::unique_lock lock(mutex);
        writer = std::this_thread::get_id();
        written.push_back(entries.size());
        changed.notify_all();
        changed.wait(lock, [&] { return diskFree; });
    });
    const SlideRecordFile::Entry entry{5, 9, {1, 2, 30, 40}};
    records.save("r.json", {entry});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return !written.empty(); }));
    }
    records.save("r.json", {entry, entry});
    records.save("r.json", {entry, entry, entry}); // while the first write hangs
    EXPECT_FALSE(records.flush(std::chrono::milliseconds(50)));
    {
        std::lock_guard lock(mutex);
        diskFree = true;
        changed.notify_all();
    }
    ASSERT_TRUE(records.flush());
    EXPECT_EQ(written, (std::vector<std::size_t>{1, 3}));
    EXPECT_NE(writer, std::this_thread::get_id());
}

// A write replaces the file whole: a process killed in the middle of writing leaves the
// previous record or the new one, never a part.
TEST(SlideRecordWriter, AKillWhileWritingLeavesAWholeRecord) {
    QTemporaryDir dir;
    const QString path = dir.filePath("r.json");
    const std::vector<SlideRecordFile::Entry> small{{5, 9, {1, 2, 30, 40}}};
    const std::vector<SlideRecordFile::Entry> large(300, {6, 10, {1, 2, 30, 40}});
    SlideRecordFile::write(path, small);
    for (int round = 0; round < 20; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SlideRecordWriter records;
            for (int i = 0;; ++i) {
                records.save(path, i % 2 ? small : large);
                if (i == 1) (void)!write(ready[1], "x", 1);
                records.flush();
            }
        }
        pollfd started{ready[0], POLLIN, 0};
        const bool wrote = poll(&started, 1, 10000) == 1;
        close(ready[0]);
        close(ready[1]);
        usleep(useconds_t(round * 500)); // a different moment of the writing each round
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ASSERT_TRUE(wrote) << "the writing process did not start";
        const std::size_t count = SlideRecordFile::read(path).size();
        EXPECT_TRUE(count == small.size() || count == large.size()) << "round " << round << ": " << count;
    }
}
