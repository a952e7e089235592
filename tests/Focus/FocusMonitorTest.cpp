// Which window Focus stands behind, on the simulated desktop: the filter, the decisions and the
// monitor driven by the desktop's change reports.
#include "Base/MainQueue.h"
#include "Base/OwnWindowRegistry.h"
#include "Focus/FocusDecision.h"
#include "Focus/FocusOverlayView.h"
#include "Focus/FocusOverlayWindow.h"
#include "Focus/FocusWindowFilter.h"
#include "FocusTestSupport.h"

#include <QApplication>

#include <thread>

using namespace vl;
using namespace vl::test;

namespace {

WindowInfo info(WindowNumber number, std::optional<std::int32_t> pid, const QString& title,
                WindowType type = WindowType::Normal) {
    WindowInfo w;
    w.number = number;
    w.pid = pid;
    w.name = title;
    w.type = type;
    w.bounds = QRectF(10, 10, 300, 200);
    w.onScreen = true;
    return w;
}

WindowData data(WindowNumber wid, std::int32_t pid = 100, QRectF bounds = {100, 100, 400, 300}) {
    WindowData d;
    d.wid = wid;
    d.pid = pid;
    d.bounds = bounds;
    return d;
}

class FocusMonitorTest : public FocusFixture {
protected:
    void SetUp() override {
        FocusFixture::SetUp();
        addApp(100, "org.example.Editor", "Editor");
        addApp(200, "org.example.Viewer", "Viewer");
        addApp(300, "org.gnome.Nautilus", "Files");
    }
    void exclude(const QString& title, const QString& id) {
        store->addFocusExcludedApp(title, id);
        FocusManager::shared().loadExcludedApps();
        drainQueue();
    }
    void startMonitor() {
        FocusMonitor::shared().start();
        drainQueue();
    }
    WindowNumber covered() const {
        const auto above = FocusMonitor::shared().state().lastAboveWindow;
        return above ? above->wid : 0;
    }
    QStringList actionsOf(const QString& word) const { return desktop->actionLog().filter(word + " "); }
    // Overlay windows placed so far (each is placed again whenever it follows its window).
    int overlaysBuilt() const {
        QSet<QString> own;
        for (const QString& line : stacking->log())
            own.insert(line.section(' ', 1, 1));
        return int(own.size());
    }
};

} // namespace

TEST_F(FocusMonitorTest, FilterLeavesOutOurWindowsSurfacesAndWindowsHiddenAtAnEdge) {
    const std::int32_t own = desktop->ownPid();
    desktop->addApp({own, QString("org.vantaloop.Vantaloop"), "Vantaloop", "/usr/bin/vantaloop",
                     RunningApp::Policy::Accessory});
    // An overlay that is fading out is no longer the newest one, but still registered as ours.
    OwnWindowRegistry::add(0x7002, FocusOverlayWindow::registryRole, "VantaloopFocusOverlayCurrent");
    FocusFilterContext context;
    context.ownPid = own;
    context.overlayIds = {0x7001};
    context.slid[slidWindowKey(100, 5)] = {100, 5, {-395, 100, 400, 300}, {-396, 100, 400, 300}};
    context.slid[slidWindowKey(100, 6)] = {100, 6, {0, 100, 400, 300}, {-396, 100, 400, 300}};
    context.bundleIdOf = [](std::int32_t pid) -> std::optional<QString> {
        return pid == 300 ? std::optional<QString>("org.gnome.Nautilus") : std::nullopt;
    };
    const std::vector<WindowInfo> list = {
        info(1, own, "Item-0"),                  // our tray item
        info(0x7001, own, "newest overlay"),     // the newest overlay, by number
        info(0x7002, own, "fading overlay"),     // an overlay fading out, by the registry
        info(2, 100, "panel", WindowType::Dock), // a desktop surface
        info(5, 100, "slid away"),               // hidden at its screen edge
        info(6, 100, "slid but revealed"),       // revealed: counts
        info(7, 300, "folder"),                  // the file manager is not dropped here
        info(8, own, "our settings window"),     // our ordinary windows count
        info(9, std::nullopt, "no process"),
    };
    std::vector<WindowNumber> kept;
    for (const auto& w : filterWindowList(list, context))
        kept.push_back(w.wid);
    EXPECT_EQ(kept, (std::vector<WindowNumber>{6, 7, 8, 9}));
    EXPECT_EQ(filterWindowList(list, context)[1].bundleIdentifier, QString("org.gnome.Nautilus"));
    OwnWindowRegistry::remove(0x7002);
}

TEST_F(FocusMonitorTest, DecisionsFollowTheFrontWindow) {
    FocusDecisionState state;
    const std::vector<WindowData> one = {data(1)};
    const std::vector<WindowData> twoFirst = {data(1), data(2)};
    const std::vector<WindowData> twoSecond = {data(2), data(1)};

    // Unreadable or non-standard front windows are asked again while nothing is shown.
    EXPECT_EQ(decideFocus(state, data(1), one, std::nullopt, false), FocusAction::none);
    EXPECT_EQ(decideFocus(state, data(1), one, false, false), FocusAction::none);
    EXPECT_FALSE(state.lastWids);
    EXPECT_EQ(decideFocus(state, data(1), one, true, false), FocusAction::show);
    EXPECT_EQ(decideFocus(state, data(1), one, true, false), FocusAction::none);
    // Restacking behind an unchanged front window, or moving it, only follows it.
    EXPECT_EQ(decideFocus(state, data(1), twoFirst, true, false), FocusAction::follow);
    EXPECT_EQ(decideFocus(state, data(1, 100, {150, 100, 400, 300}), twoFirst, true, false),
              FocusAction::follow);
    EXPECT_EQ(state.lastAboveWindow->bounds, QRectF(150, 100, 400, 300));
    // A dialog in front leaves the overlay behind the earlier window, once.
    EXPECT_EQ(decideFocus(state, data(2), twoSecond, false, false), FocusAction::none);
    EXPECT_EQ(state.lastAboveWindow->wid, 1u);
    EXPECT_EQ(state.lastWids, (std::vector<WindowNumber>{2, 1}));
    // A new standard front window gets a new overlay.
    EXPECT_EQ(decideFocus(state, data(1), twoFirst, true, false), FocusAction::follow);
    EXPECT_EQ(decideFocus(state, data(2), twoSecond, true, false), FocusAction::show);
    EXPECT_EQ(state.lastAboveWindow->wid, 2u);
    // An excluded application in front hides every time; an empty desktop hides once.
    EXPECT_EQ(decideFocus(state, data(1), twoFirst, true, true), FocusAction::hide);
    EXPECT_EQ(decideFocus(state, data(1), twoFirst, true, true), FocusAction::hide);
    EXPECT_EQ(decideFocus(state, data(1), twoFirst, true, false), FocusAction::show);
    EXPECT_EQ(decideFocus(state, std::nullopt, {}, std::nullopt, false), FocusAction::hide);
    EXPECT_EQ(decideFocus(state, std::nullopt, {}, std::nullopt, false), FocusAction::none);
    // Paused: nothing comes up.
    state.paused = true;
    EXPECT_EQ(decideFocus(state, data(1), one, true, false), FocusAction::none);
}

TEST_F(FocusMonitorTest, OverlayStandsDirectlyBelowEachNewFrontWindowOnItsScreen) {
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 600, 400});
    desktop->setPointer({2000, 500}); // the pointer on the other screen does not matter
    startMonitor();
    ASSERT_EQ(covered(), editor);
    auto* first = overlay().currentWindow();
    ASSERT_TRUE(first);
    EXPECT_EQ(stacking->below(first->number()), editor);
    EXPECT_EQ(first->geometry(), QRect(0, 0, 1440, 900));
    EXPECT_TRUE(actionsOf("raise").isEmpty()) << "placed below it, the window is not raised again";

    const WindowNumber viewer = addWindow(200, "Picture", {1600, 100, 600, 400});
    drainQueue();
    EXPECT_EQ(covered(), viewer);
    auto* second = overlay().nextWindow() ? overlay().nextWindow() : overlay().currentWindow();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(stacking->below(second->number()), viewer);
    EXPECT_EQ(second->geometry(), QRect(1440, 0, 1920, 1080));
}

TEST_F(FocusMonitorTest, DialogsMinimizedWindowsAndOurOwnWindowsNeverTakeTheOverlay) {
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 600, 400});
    startMonitor();
    ASSERT_EQ(covered(), editor);
    const int built = overlaysBuilt();

    const WindowNumber dialog = addWindow(100, "Save As", {200, 200, 300, 200}, WindowType::Dialog);
    drainQueue();
    EXPECT_EQ(covered(), editor);
    desktop->removeWindow(dialog);
    drainQueue();

    // Our own overlay windows stay out of the list, also while fading out.
    advance(5);
    EXPECT_EQ(covered(), editor);
    EXPECT_EQ(overlaysBuilt(), built);

    // The front window minimized: the next one down is the front window.
    const WindowNumber viewer = addWindow(200, "Picture", {300, 300, 600, 400});
    drainQueue();
    ASSERT_EQ(covered(), viewer);
    desktop->setMinimized(viewer, true);
    drainQueue();
    EXPECT_EQ(covered(), editor);
}

TEST_F(FocusMonitorTest, ExcludedApplicationsHideTheOverlayAndPauseWhileActive) {
    exclude("Files", "ORG.GNOME.NAUTILUS");
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 600, 400});
    startMonitor();
    ASSERT_EQ(covered(), editor);

    // Activating an excluded application pauses Focus and takes the overlay down.
    const WindowNumber files = addWindow(300, "Home", {200, 150, 600, 400});
    drainQueue();
    EXPECT_TRUE(FocusMonitor::shared().isPaused());
    EXPECT_FALSE(overlay().isShowing());
    EXPECT_EQ(covered(), 0u);

    // Any other application resumes it.
    desktop->focus(editor);
    drainQueue();
    EXPECT_FALSE(FocusMonitor::shared().isPaused());
    EXPECT_EQ(covered(), editor);
    EXPECT_TRUE(overlay().isShowing());
    Q_UNUSED(files);
}

TEST_F(FocusMonitorTest, EmptyDesktopHidesOnceAndSlidWindowsAreSkipped) {
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 600, 400});
    const WindowNumber viewer = addWindow(200, "Picture", {300, 300, 600, 400});
    // The viewer sits at its screen edge, slid away.
    FocusMonitor::shared().setSlidWindowsProvider([viewer] {
        return std::vector<SlidWindow>{{200, viewer, {300, 300, 600, 400}, {301, 300, 600, 401}}};
    });
    startMonitor();
    EXPECT_EQ(covered(), editor);
    // Revealed again, it counts like any window. It was active all along, so no root property
    // of the desktop changes: the safety net's next read finds it.
    FocusMonitor::shared().setSlidWindowsProvider({});
    desktop->focus(viewer);
    advance(FocusMonitor::safetyNetInterval);
    EXPECT_EQ(covered(), viewer);

    desktop->removeWindow(editor);
    desktop->removeWindow(viewer);
    drainQueue();
    EXPECT_EQ(covered(), 0u);
    EXPECT_FALSE(overlay().isShowing());
}

TEST_F(FocusMonitorTest, SafetyNetIsTheOnlyTimerAndStopTakesEverythingDown) {
    addWindow(100, "Doc", {100, 100, 600, 400});
    startMonitor();
    advance(1); // the fade-in ends
    ASSERT_EQ(overlay().spareWindowsCount(), 1u);
    advance(FocusOverlayWin::spareKeep); // the window kept for a cross-fade goes at rest
    EXPECT_EQ(overlay().spareWindowsCount(), 0u);
    const int reads = FocusMonitor::shared().completedReads();
    EXPECT_EQ(clock->pendingTimers(), 1); // nothing faster than the safety net runs while idle
    advance(FocusMonitor::safetyNetInterval);
    EXPECT_EQ(FocusMonitor::shared().completedReads(), reads + 1);

    FocusMonitor::shared().stop();
    drainQueue();
    advance(5);
    EXPECT_FALSE(overlay().isShowing());
    EXPECT_EQ(overlay().currentWindow(), nullptr);
    EXPECT_EQ(clock->pendingTimers(), 0);
}

// Without a compositor the overlay's picture is read again where a background window closed,
// once the desktop is quiet: the area opens in the overlay while it is read, then closes again.
// Changes of the covered window itself and of our own overlays read nothing.
TEST_F(FocusMonitorTest, WithoutCompositorThePictureIsReadAgainWhereABackgroundWindowClosed) {
    compositor = false;
    stacking->screenColor = 0xff808080;
    const WindowNumber back = addWindow(200, "Picture", {800, 500, 300, 200});
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 600, 400});
    startMonitor();
    ASSERT_EQ(covered(), editor);
    auto* shown = overlay().currentWindow();
    ASSERT_TRUE(shown);
    const int grabs = stacking->grabs();

    stacking->screenColor = 0xff204060; // the desktop behind the closed window
    desktop->removeWindow(back);
    drainQueue();
    advance(FocusOverlayWin::stillSettleDelay);
    EXPECT_FALSE(shown->mask().contains(QPoint(900, 600))) << "opened while it is read";
    EXPECT_TRUE(shown->mask().contains(QPoint(50, 50)));
    advance(FocusOverlayWin::exposeDelay);
    EXPECT_EQ(overlay().stillRefreshes(), 1);
    EXPECT_EQ(stacking->grabs(), grabs + 1);
    EXPECT_TRUE(shown->mask().contains(QPoint(900, 600))) << "closed again";
    EXPECT_FALSE(shown->mask().contains(QPoint(300, 300))) << "the front window stays cut out";
    const QImage& still = shown->view()->still();
    EXPECT_EQ(still.pixel(900, 600), qRgb(0x20, 0x40, 0x60));
    EXPECT_EQ(still.pixel(1300, 150), qRgb(0x80, 0x80, 0x80)) << "read only where it changed";

    // The covered window moving is the monitor's to follow; our overlay's own changes are ours.
    ScreenChange own{shown->number(), QRect(0, 0, 1440, 900), QRect(0, 0, 1440, 900), false};
    overlay().screenChanged(own);
    advance(1.0);
    EXPECT_EQ(overlay().stillRefreshes(), 1);
}

// Without a compositor every change the overlay's picture follows (a new front window, the front
// window moving, a background window closing or drawing) is read off the interface thread: the
// screen is only copied there, never read, so a busy screen never holds up the interface.
TEST_F(FocusMonitorTest, NoPixelsAreReadOnTheInterfaceThread) {
    compositor = false;
    FocusStillWork::setExecutor([](std::function<void()> work) { std::thread(std::move(work)).join(); });
    stacking->screenColor = 0xff808080;
    const WindowNumber back = addWindow(200, "Picture", {800, 500, 300, 200});
    const WindowNumber viewer = addWindow(200, "Viewer", {900, 100, 400, 300});
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 600, 400});
    startMonitor();
    ASSERT_EQ(covered(), editor);
    drainQueue();
    auto* shown = overlay().currentWindow();
    ASSERT_TRUE(shown);
    ASSERT_FALSE(shown->view()->still().isNull());
    const int grabs = stacking->grabs();

    // Another front window: the earlier one's cut-out is read again as the overlay moves.
    stacking->screenColor = 0xffff0000;
    desktop->focus(viewer);
    drainQueue();
    ASSERT_EQ(covered(), viewer);
    ASSERT_EQ(overlay().currentWindow(), shown);
    drainQueue();
    EXPECT_EQ(shown->view()->still().pixel(300, 300), qRgb(255, 0, 0));
    EXPECT_EQ(shown->view()->still().pixel(1300, 800), qRgb(128, 128, 128));

    // It moves; a background window closes; another draws.
    stacking->screenColor = 0xff00ff00;
    desktop->moveByUser(viewer, {950, 150, 400, 300});
    advance(FocusMonitor::safetyNetInterval); // as X11, a move by the user changes no root property
    drainQueue();
    EXPECT_EQ(shown->view()->still().pixel(920, 120), qRgb(0, 255, 0)) << "where it stood";
    const int refreshes = overlay().stillRefreshes();
    desktop->removeWindow(back);
    drainQueue();
    advance(FocusOverlayWin::stillSettleDelay);
    advance(FocusOverlayWin::exposeDelay);
    drainQueue();
    EXPECT_GT(overlay().stillRefreshes(), refreshes);
    EXPECT_EQ(shown->view()->still().pixel(900, 600), qRgb(0, 255, 0)) << "where it closed";
    stacking->drawIn(editor, 0xff0000ff);
    drainQueue();
    advance(FocusOverlayWin::contentSettle);
    drainQueue();
    EXPECT_EQ(overlay().contentReads(), 1);

    EXPECT_GE(stacking->grabs(), grabs + 3);
    EXPECT_EQ(stacking->mainThreadReads(), 0);
}

// A window-list read that was under way when the switch was heard is dropped: it may still show
// the old workspace's windows, and the overlay stays down until the read once it settles.
TEST_F(FocusMonitorTest, AReadUnderWayWhenTheWorkspaceSwitchesIsDropped) {
    compositor = false;
    const WindowNumber other = addWindow(100, "Notes", {800, 100, 400, 300});
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 600, 400});
    startMonitor();
    ASSERT_EQ(covered(), editor);
    std::vector<std::function<void()>> held;
    FocusMonitor::shared().setExecutor(
        [&held](std::function<void()> work) { held.push_back(std::move(work)); });
    desktop->focus(other); // a change report: a read starts
    drainQueue();
    ASSERT_EQ(held.size(), 1u);
    stacking->switchWorkspace();
    drainQueue();
    const int reads = FocusMonitor::shared().completedReads();
    for (auto& work : std::exchange(held, {}))
        work();
    drainQueue();
    EXPECT_EQ(FocusMonitor::shared().completedReads(), reads);
    auto* shown = overlay().currentWindow();
    EXPECT_FALSE(shown && shown->isOnScreen()) << "the old read put the overlay back";
    FocusMonitor::shared().setExecutor([](std::function<void()> work) { work(); });
    advance(FocusMonitor::workspaceSettleDelay);
    EXPECT_EQ(covered(), other);
}

// A workspace switch takes the overlay down when it is heard, reads nothing while the new
// workspace draws itself, then puts the overlay behind the front window there.
TEST_F(FocusMonitorTest, AWorkspaceSwitchTakesTheOverlayDownAtOnceAndReadsOnceSettled) {
    for (bool withCompositor : {true, false}) {
        compositor = withCompositor;
        const WindowNumber editor = addWindow(100, "Doc", {100, 100, 600, 400});
        startMonitor();
        ASSERT_EQ(covered(), editor);
        advance(1.0);
        stacking->switchWorkspace();
        drainQueue();
        EXPECT_FALSE(overlay().isShowing());
        auto* shown = overlay().currentWindow();
        EXPECT_FALSE(shown && shown->isOnScreen());
        const int reads = FocusMonitor::shared().completedReads();
        desktop->focus(editor); // a change report while the workspace settles
        drainQueue();
        EXPECT_EQ(FocusMonitor::shared().completedReads(), reads);
        advance(FocusMonitor::workspaceSettleDelay);
        EXPECT_GT(FocusMonitor::shared().completedReads(), reads);
        EXPECT_EQ(covered(), editor) << withCompositor;
        EXPECT_TRUE(overlay().isShowing());
        FocusMonitor::shared().stop();
        desktop->removeWindow(editor);
        advance(2.0);
    }
}

// A read under way when the workspace switches shows the workspace left: when it comes back it
// is dropped, and the overlay stays down until the new workspace is read.
TEST_F(FocusMonitorTest, AReadBegunBeforeAWorkspaceSwitchIsDropped) {
    const WindowNumber viewer = addWindow(200, "Picture", {700, 100, 500, 400});
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 500, 400});
    startMonitor();
    ASSERT_EQ(covered(), editor);
    advance(1.0);
    std::vector<std::function<void()>> held;
    FocusMonitor::shared().setExecutor([&](std::function<void()> work) { held.push_back(std::move(work)); });
    desktop->focus(viewer); // a change report: a read begins and is held
    drainQueue();
    ASSERT_EQ(held.size(), 1u);
    stacking->switchWorkspace();
    drainQueue();
    ASSERT_FALSE(overlay().isShowing());
    const int reads = FocusMonitor::shared().completedReads();
    FocusMonitor::shared().setExecutor([](std::function<void()> work) { work(); });
    held.front()();
    drainQueue();
    EXPECT_EQ(FocusMonitor::shared().completedReads(), reads);
    EXPECT_FALSE(overlay().isShowing()) << "the old workspace's read brought the overlay back";
    advance(FocusMonitor::workspaceSettleDelay);
    EXPECT_GT(FocusMonitor::shared().completedReads(), reads);
    EXPECT_TRUE(overlay().isShowing());
}

// Putting an opaque overlay up copies the screen once the window system has our requests, which
// turns the event loop. A Focus toggle waiting there once stopped the monitor under the read that
// was putting the overlay up; the read then watched the front window's frame on the run that was
// gone ("segfault at 40" in the handle's reset, a null run plus the offset of its frame watch).
// Bursts of toggles, stops and restarts queued under each read leave a working monitor.
TEST_F(FocusMonitorTest, ToggleBurstsUnderReadsThatPutAnOpaqueOverlayUpLeaveAWorkingMonitor) {
    compositor = false;
    const WindowNumber viewer = addWindow(200, "Picture", {700, 100, 500, 400});
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 500, 400});
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        desktop->focus(round % 2 ? viewer : editor);
        MainQueue::async([] { FocusMonitor::shared().stop(); });
        if (round % 3 == 1) MainQueue::async([] { FocusMonitor::shared().start(); });
        if (round % 4 == 3) MainQueue::async([] { Focus::toggleEnabled(); });
        FocusMonitor::shared().start(); // reads at once here: the queued calls run inside the read
        drainQueue();
        if (!Focus::isEnabled()) Focus::toggleEnabled();
        drainQueue();
    }
    FocusMonitor::shared().stop();
    drainQueue();
    startMonitor();
    desktop->focus(viewer);
    drainQueue();
    EXPECT_EQ(covered(), viewer);
    EXPECT_TRUE(overlay().isShowing());
}

// Copying the screen for an opaque overlay turns the event loop before the new overlay is held.
// On X it turns twice: a press of Focus's shortcut switches Focus off in the first turn, and the
// take-down that queues runs in the second; offscreen it turns once, so the second turn is made
// here. The overlay being made must not stay up over a screen Focus no longer dims.
TEST_F(FocusMonitorTest, FocusSwitchedOffWhileTheOverlayIsMadeLeavesNoOverlayUp) {
    compositor = false;
    const WindowNumber editor = addWindow(100, "Doc", {100, 100, 500, 400});
    MainQueue::async([] {
        SettingsStore::shared().setValue("focus", false);
        FocusMonitor::shared().stop();
        QCoreApplication::sendPostedEvents(); // the second turn: the queued take-down
    });
    FocusMonitor::shared().start(); // reads at once here: the switch-off runs inside the copy
    drainQueue();
    advance(5);
    EXPECT_EQ(overlay().currentWindow(), nullptr);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<FocusOverlayWindow*>(widget)) {
            EXPECT_FALSE(widget->isVisible()) << widget->windowTitle().toStdString();
        }
    }

    // Switched on again, it dims the screen behind the front window as before.
    SettingsStore::shared().setValue("focus", true);
    startMonitor();
    EXPECT_EQ(covered(), editor);
    ASSERT_NE(overlay().currentWindow(), nullptr);
    EXPECT_TRUE(overlay().currentWindow()->isVisible());
}
