// On the real desktop: an xterm slid to the left edge and parked there by openbox is captured
// in a snapshot at the frame it shows at, and restoring that snapshot shows it whole.
#include "App/Controller/SpaceWiring.h"
#include "Base/SettingsStore.h"
#include "Input/Display/X11TestDesktop.h"
#include "Input/InputEventManager.h"
#include "Input/Windows/Display/DesktopClients.h"
#include "Input/Windows/WindowFind.h"
#include "Platform/Linux/DesktopAppOpener.h"
#include "Platform/Linux/DesktopAppResolver.h"
#include "Platform/Linux/InstalledApps.h"
#include "Platform/X11/X11InputSource.h"
#include "Platform/X11/X11OverlayStacking.h"
#include "Platform/X11/X11WindowSystem.h"
#include "Slide/Slide.h"
#include "Slide/SlideGeometry.h"
#include "Slide/SlideMonitor.h"
#include "Space/SpaceManager.h"
#include "Space/SpaceRestore.h"
#include "support/Display.h"
#include "support/InstalledEntry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace vl;

namespace {

// Runs the slide monitor against the live X server, with an xterm that the resolver matches to a
// temporary application entry. SetUp builds from the bottom up: settings, window system, input
// source and overlay stacking are in place before the monitor starts, and snapshots are wired to
// it last. These are process-wide shared objects, so TearDown has to take each one back out before
// the next test.
class SnapshotOfSlidWindowDesktop : public ::testing::Test {
protected:
    void SetUp() override {
        VL_REQUIRE_DISPLAY();
        // Set before the defaults are written, so that they go to a file in the temporary folder.
        SettingsStore::useFile(dir.filePath(QStringLiteral("defaults.json")));
        Slide::writeMissingDefaults();
        // xterm as an installed application, known by its window class: a snapshot holds
        // application windows.
        apps = test::installedEntry(dir.path(), QStringLiteral("vl-slid-term"),
                                    "Name=Slid Term\nStartupWMClass=XTerm\nExec=xterm\n");
        ASSERT_NE(apps, nullptr);
        system = x11::X11WindowSystem::open();
        ASSERT_NE(system, nullptr);
        system->setAppResolver(makeDesktopAppResolver(apps));
        WindowSystem::setShared(system);
        source = x11::X11InputSource::create();
        ASSERT_TRUE(source) << "XInput 2.2 and XTest are needed";
        InputEventManager::shared().setSource(source);
        stacking = x11::X11OverlayStacking::open();
        ASSERT_NE(stacking, nullptr);
        OverlayStacking::setShared(stacking);
        waiter = std::make_unique<ChangeWaiter>();
        slide = std::make_unique<SlideMonitor>();
        slide->setRecordPath({});
        slide->setToastSink([](const QString&, double) {});
        slide->start();
        wireSnapshotsToSlide(*slide);
    }
    // Runs even when SetUp stopped at a failed assertion, so the monitor may still be null here.
    // The shown-frame source is cleared first, while the monitor is still alive, and the shared
    // pointers are dropped only once the monitor is gone.
    void TearDown() override {
        SpaceManager::setShownFrameSource({});
        if (slide) slide->stop();
        slide.reset();
        InputEventManager::shared().removeAllListeners();
        InputEventManager::shared().setSource(nullptr);
        client.reset();
        OverlayStacking::setShared(nullptr);
        WindowSystem::setShared(nullptr);
        SettingsStore::useFile({});
    }
    // Asks the window system anew on each call, so polling sees moves as they happen. A window it
    // does not know gives a null rectangle, whose x and width read 0.
    QRectF frame(WindowNumber wid) {
        const auto info = system->window(wid);
        return info ? info->bounds : QRectF();
    }

    QTemporaryDir dir;
    std::shared_ptr<LinuxInstalledApps> apps;
    std::shared_ptr<x11::X11WindowSystem> system;
    std::shared_ptr<x11::X11InputSource> source;
    std::shared_ptr<x11::X11OverlayStacking> stacking;
    std::unique_ptr<ChangeWaiter> waiter;
    std::unique_ptr<SlideMonitor> slide;
    std::unique_ptr<XtermClient> client;
    test::Injector injector;
};

} // namespace

// One rectangle, the frame before parking, is the measure for both halves: the snapshot must store
// it while the window is parked, and the restore must bring the window back to it.
TEST_F(SnapshotOfSlidWindowDesktop, IsCapturedAtItsShownFrameAndARestoreShowsItWhole) {
    const QString title = QStringLiteral("vl-slid-snapshot");
    client = std::make_unique<XtermClient>(title, 400, 150);
    std::optional<WindowData> window;
    ASSERT_TRUE(waiter->waitFor([&] {
        for (auto& d : WindowFind::allWindows(false, true))
            if (d.title == title) window = d;
        return window.has_value();
    }));
    waiter->follow(window->wid);
    const QRectF screen = system->screens().front().frame;
    QRectF shown = frame(window->wid);
    shown.moveLeft(screen.left() + 5);
    system->setFrame(window->wid, shown);
    ASSERT_TRUE(waiter->waitFor([&] { return std::abs(frame(window->wid).x() - shown.x()) <= 2; }));
    // Read back because the window manager may settle the window a little off the requested place;
    // the wait above accepts 2 pixels in x and does not check y or size.
    shown = frame(window->wid);
    // The window data was taken before the move, so its bounds are brought up to date before the
    // slide uses them.
    window->bounds = shown;

    // Slid, then parked as the pointer leaves it: only a strip shows at the edge.
    ASSERT_TRUE(slide->slideWindow(*window));
    int step = 0;
    ASSERT_TRUE(waiter->waitFor([&] {
        // The y alternates between 400 and 401, so every poll is a real pointer movement, away
        // from the left edge.
        injector.moveTo(900, 400 + (step++ % 2));
        const QRectF now = frame(window->wid);
        // With the screen starting at 0, a 400 wide window at x = -390 overlaps it by 10, which
        // passes the limit of 40. The check for an empty list must come before the first entry is
        // read.
        return now.intersected(screen).width() <= 40 && !slide->hiddenWindows().empty() &&
               SlideGeometry::isHidden(*slide->hiddenWindows()[0], now);
    })) << "not parked, at "
        << frame(window->wid).x();

    QList<SpaceTable> stored;
    // The snapshot is kept in memory: the callbacks read and append to the local list, which must
    // outlive the manager because they capture it by reference.
    SpaceManager manager({[&] { return stored; }, [&](const SpaceTable& s) { stored.append(s); }, {}, {}},
                         {});
    manager.addSnapshot(QStringLiteral("parked"), SpaceScreen::all, SpaceFocusMode::keep,
                        SpaceManager::captureWindows(SpaceScreen::all));
    ASSERT_EQ(stored.size(), 1);
    const auto& windows = stored[0].windows;
    const auto term = std::find_if(windows.begin(), windows.end(), [](const WindowSnapshot& w) {
        return w.bundleIdentifier == QStringLiteral("vl-slid-term");
    });
    ASSERT_NE(term, windows.end());
    // The stored frame is relative to the screen's corner, so the corner is added back before
    // comparing: on a screen starting at x = 100, a stored x of 5 means 105.
    const QRectF saved = term->relativeFrame.translated(screen.topLeft());
    EXPECT_TRUE(nearRect(saved, shown, 2)) << "saved at " << saved.x() << "," << saved.y();

    // The slide ends with the window left where it is: parked, with no record and no strip. The
    // restore shows it whole, where it was slid from.
    slide->unslideWindow(*window, true);
    ASSERT_TRUE(slide->hiddenWindows().empty());
    // The window must still be parked here, or the restore would have nothing to bring back and
    // the final checks would prove nothing.
    ASSERT_LE(frame(window->wid).intersected(screen).width(), 40);
    DesktopAppOpener opener(apps);
    SpaceRestore restore(stored[0], SpaceRestoreMode::keep, *system, opener);
    bool finished = false;
    // Connected before the start, so that a signal sent during the start itself is not missed.
    QObject::connect(&restore, &SpaceRestore::finished, [&] { finished = true; });
    restore.start();
    ASSERT_TRUE(waiter->waitFor([&] { return finished; }, 20000));
    // Polled again after the finish, since the window's frame may reach its place a little later
    // than the signal.
    EXPECT_TRUE(waiter->waitFor([&] { return nearRect(frame(window->wid), shown, 2); }))
        << "at " << frame(window->wid).x() << "," << frame(window->wid).y();
    EXPECT_TRUE(screen.contains(frame(window->wid)));
}
