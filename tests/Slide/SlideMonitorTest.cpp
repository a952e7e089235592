#include "Base/Localization.h"
#include "Slide/SlideRecordFile.h"
#include "SlideFixture.h"

#include <QFile>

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
    EXPECT_TRUE(pressShortcut({300, 300}));
    EXPECT_TRUE(pressShortcut({500, 600}));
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
        desktop->setFrame(id, {700, 300, 600, 400}); // dragged to the middle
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

TEST_F(SlideMonitorTest, StopAndScreenCountChangesBringEveryWindowBack) {
    const QRectF rightShown(1310, 300, 600, 400);
    struct Case {
        const char* what;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"stop", [this] { monitor->stop(); }},
        {"second screen",
         [this] {
             desktop->addScreen({1920, 0, 1280, 1024}, {1920, 0, 1280, 1024});
             monitor->handleScreenChange();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        monitor->start();
        const auto a = slideAndHide(leftShown);
        const auto b = slideAndHide(rightShown);
        ASSERT_EQ(frameOf(b), QRectF(1910, 300, 600, 400));
        c.end();
        EXPECT_EQ(frameOf(a), leftShown);
        EXPECT_EQ(frameOf(b), rightShown);
        EXPECT_TRUE(monitor->hiddenWindows().empty());
        EXPECT_FALSE(QFile::exists(recordPath()));
        desktop->removeWindow(a);
        desktop->removeWindow(b);
    }
    // Stopping removes the shortcut too.
    EXPECT_TRUE(monitor->hasKeyboardListener());
    monitor->stop();
    EXPECT_FALSE(monitor->hasKeyboardListener());
}

TEST_F(SlideMonitorTest, ResolutionChangeKeepsTheSlides) {
    monitor->start();
    slideAndHide(leftShown);
    monitor->handleScreenChange();
    EXPECT_EQ(monitor->hiddenWindows().size(), 1u);
}

TEST_F(SlideMonitorTest, WindowsLeftAtTheirEdgesByACrashAreRestoredAtTheNextStart) {
    const auto id = slideAndHide(leftShown);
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
